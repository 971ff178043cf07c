#!/usr/bin/env bash
# Functions for the servers that the scripts start in the background and
# find again through a pid file. Source it.
#   start_detached PID_FILE LOG COMMAND [ARGUMENT...]
#     runs COMMAND in a session of its own, input from /dev/null, output
#     appended to LOG, and writes its pid to PID_FILE.
#   wait_for_pid_file PID_FILE [TENTHS]
#     waits until PID_FILE is written (a server that writes its own once it
#     is ready), at most TENTHS tenths of a second (default 50); fails then.
#   pid_file_names PID_FILE NAME
#     prints the pid in PID_FILE when that process runs and is a NAME
#     (/proc/PID/comm); fails otherwise.
#   stop_pid_file [--wait TENTHS] [--while COMMAND] [--kill] PID_FILE NAME
#     removes PID_FILE and, when its process is a NAME, sends it TERM and
#     waits until it has ended (and, with --while, until COMMAND fails too),
#     at most TENTHS tenths of a second (default 50). Then --kill sends KILL;
#     without it, a process still running makes it fail, with its pid in
#     STOPPED_PID.

start_detached() {
  local pid_file=$1 log=$2
  shift 2
  setsid "$@" </dev/null >>"$log" 2>&1 &
  echo $! > "$pid_file"
}

wait_for_pid_file() {
  local pid_file=$1 tenths=${2:-50} i
  for i in $(seq 1 "$tenths"); do
    [[ -s "$pid_file" ]] && return 0
    sleep 0.1
  done
  return 1
}

# A pid file left by a process that is gone may name another one by now.
pid_file_names() {
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 1
  [[ -n "$pid" && "$(cat "/proc/$pid/comm" 2>/dev/null)" == "$2" ]] || return 1
  echo "$pid"
}

stop_pid_file() {
  local tenths=50 while_command="" kill_after=0 pid i
  while [[ $# -gt 2 ]]; do
    case "$1" in
      --wait) tenths=$2; shift 2 ;;
      --while) while_command=$2; shift 2 ;;
      --kill) kill_after=1; shift ;;
      *) echo "stop_pid_file: unknown option $1" >&2; return 2 ;;
    esac
  done
  local pid_file=$1 name=$2
  STOPPED_PID=""
  pid=$(pid_file_names "$pid_file" "$name") || { rm -f "$pid_file"; return 0; }
  rm -f "$pid_file"
  STOPPED_PID=$pid
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 "$tenths"); do
    if ! kill -0 "$pid" 2>/dev/null && { [[ -z "$while_command" ]] || ! $while_command; }; then
      return 0
    fi
    sleep 0.1
  done
  if [[ $kill_after -eq 1 ]]; then
    kill -KILL "$pid" 2>/dev/null || true
    return 0
  fi
  return 1
}
