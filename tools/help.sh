# Sourced by the tools scripts before they do anything: with -h or --help among the
# arguments, prints the script's text (given on standard input) and ends it with 0.
help_if_asked() {
  local a
  for a in "$@"; do
    case "$a" in
      -h|--help) cat; printf 'Options:\n  -h, --help  show this text and end\n'; exit 0 ;;
    esac
  done
}
