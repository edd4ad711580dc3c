"""tools/check-layers.py on small trees: what it must refuse and what it must let pass."""
import importlib.util
import os
import pathlib

import pytest

spec = importlib.util.spec_from_file_location(
    "check_layers", pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-layers.py")
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

README = """# x

## Layout

| folder | library | what | links |
|---|---|---|---|
| `low/` | `a` | | |
| `mid/` | `b` | | |
| `top/inner/` | `d` | | |
| `top/` | `c` | | |

## Next
"""


def tree(tmp_path, files):
    (tmp_path / "README.md").write_text(README)
    for name, text in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return check_layers.check(str(tmp_path))


@pytest.mark.parametrize("files, fault", [
    ({"low/A.h": '#include "mid/B.h"\n', "mid/B.h": ""}, "a floor up (low/ -> mid/)"),
    ({"mid/B.cpp": '#include "top/inner/D.h"\n', "top/inner/D.h": ""}, "a floor up (mid/ -> top/inner/)"),
    ({"tests/low/ATest.cpp": '#include "top/C.h"\n', "top/C.h": ""}, "a floor up (low/ -> top/)"),
    ({"top/x/X.h": '#include "top/y/Y.h"\n', "top/y/Y.h": '#include "top/x/Z.h"\n', "top/x/Z.h": ""},
     "folders include each other: top/x, top/y"),
    ({"elsewhere/E.cpp": ""}, "in no folder of the Layout table"),
])
def test_refuses(tmp_path, files, fault):
    faults = tree(tmp_path, files)
    assert any(fault in f for f in faults), faults


def test_lets_downward_includes_and_fixtures_pass(tmp_path):
    assert tree(tmp_path, {
        "top/C.cpp": '#include "mid/B.h"\n#include "top/inner/D.h"\n#include <vector>\n',
        "top/inner/D.h": '#include "low/A.h"\n',
        "mid/B.h": '#include "low/A.h"\n',
        "low/A.h": "",
        "tests/mid/BTest.cpp": '#include "mid/B.h"\n#include "support/Fixture.h"\n',
        "tests/support/Fixture.h": '#include "top/C.h"\n',
        "build/generated/G.cpp": '#include "top/C.h"\n',
    }) == []
