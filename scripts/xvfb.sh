# Runs a command under a virtual X server. -noreset keeps the server up when
# a test's window closes and its last client leaves: a reset at that moment
# refuses the next window's connection, and SFML aborts on that.
run_under_xvfb() {
  xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$@"
}
