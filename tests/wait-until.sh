# Sourced by the display and Wine test scripts, which wait for things to happen, never for a fixed time.
# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails once SECONDS have
# passed without that. COMMAND may be a shell function of the caller.
wait_until() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
