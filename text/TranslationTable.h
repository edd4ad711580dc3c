#pragma once

#include <span>

namespace tc::app::detail
{

/** One row of the interface texts, every cell UTF-8. `english` is set only where the
    text shown in English differs from the key (the key names something of another
    platform); callers keep passing the key. */
struct TranslationRow
{
    const char* key;
    const char* spanish;
    const char* chinese;
    const char* japanese;
    const char* english = nullptr;
};

/** Every row, in table order. */
std::span<const TranslationRow> translationRows() noexcept;

} // namespace tc::app::detail
