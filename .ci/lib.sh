# Shared helpers of the CI stages.

banner() { printf '\n==== %s ====\n' "$*"; }

# Installs the Debian packages that are missing (CI runs as root on a machine
# that may be fresh).
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    if [[ -z "${TAVRIN_APT_UPDATED:-}" ]]; then
      DEBIAN_FRONTEND=noninteractive apt-get update -qq
      export TAVRIN_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The native build that the cross builds' cross_build_* tests compare their
# results with (build/dev, TAVRIN_NATIVE_BUILD_DIR): only the program they run.
build_native_reference() {
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target ecg_trace
}
