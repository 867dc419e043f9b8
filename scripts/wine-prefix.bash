# Sourced by the scripts that run veloran.exe under Wine:
#   source scripts/wine-prefix.bash; make_wine_prefix DIR
# makes a fresh Wine prefix at DIR and exports what its runs need.
#
# No display, no debug output, and no Mono or Gecko (nothing is downloaded).
# Wine's own zlib1.dll, which Windows lacks, cannot be turned off here: Wine's
# user32.dll imports it. scripts/check-windows-imports stands in for the
# Windows loader instead.

make_wine_prefix() {  # folder
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # No crash debugger: a program that faults ends at once, with the fault as
  # its exit code, instead of waiting in winedbg. Without a Debugger value
  # Wine still starts winedbg; an empty one starts nothing.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /t REG_SZ /d '' /f >/dev/null 2>&1
  # The setup's Wine processes (its desktop among them) end before any run:
  # a desktop started without a display would serve later windows none.
  wineserver -w
}
