#!/usr/bin/env bash
# Starts a mosquitto broker of its own for the tests and benchmarks, on
# loopback only, with its configuration in a folder of its own:
#   a plain listener (anonymous) and a TLS listener that asks for a user name
#   and password (password file), with test certificates made here by openssl:
#   ca.crt (the CA of the broker's certificate, for 127.0.0.1 and localhost)
#   and other-ca.crt (a CA that did not sign it: an untrusted certificate).
# Usage: start-mosquitto.sh [DIR]   (default /tmp/quarvel-mosquitto)
# Safe to run again: a broker of DIR that runs is left alone; a stopped one
# is started again on the same ports. Writes DIR/broker.env (PLAIN_PORT,
# TLS_PORT, CA_FILE, OTHER_CA_FILE, USER_NAME, PASSWORD, PID_FILE) and prints it.
set -euo pipefail
dir=${1:-/tmp/quarvel-mosquitto}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
env_file=$dir/broker.env
pid_file=$dir/mosquitto.pid

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

if [ ! -f "$env_file" ]; then
  umask 077
  (
    cd "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quarvel test CA" \
      -keyout ca.key -out ca.crt 2>/dev/null
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quarvel other CA" \
      -keyout other-ca.key -out other-ca.crt 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key \
      -out server.csr 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
      -extfile server.ext -out server.crt 2>/dev/null
  )
  password=$(openssl rand -hex 12)
  mosquitto_passwd -b -c "$dir/passwords" quarvel "$password" 2>/dev/null
  plain=$(free_port)
  tls=$(free_port)
  while [ "$tls" = "$plain" ]; do tls=$(free_port); done
  cat >"$dir/mosquitto.conf" <<CONF
per_listener_settings true
pid_file $pid_file
persistence true
persistence_location $dir/
log_dest file $dir/mosquitto.log
log_type error
log_type warning
log_type notice
max_queued_messages 0
max_inflight_messages 0
listener $plain 127.0.0.1
allow_anonymous true
listener $tls 127.0.0.1
allow_anonymous false
password_file $dir/passwords
cafile $dir/ca.crt
certfile $dir/server.crt
keyfile $dir/server.key
CONF
  cat >"$env_file" <<ENV
PLAIN_PORT=$plain
TLS_PORT=$tls
CA_FILE=$dir/ca.crt
OTHER_CA_FILE=$dir/other-ca.crt
USER_NAME=quarvel
PASSWORD=$password
PID_FILE=$pid_file
ENV
  chmod 0755 "$dir"
  chmod 0644 "$dir/ca.crt" "$dir/other-ca.crt"
fi

# shellcheck disable=SC1090
. "$env_file"
running() { [ -s "$pid_file" ] && kill -0 "$(cat "$pid_file")" 2>/dev/null; }
if ! running; then
  rm -f "$pid_file"
  # As root, mosquitto runs as the user named here: give it its own files.
  if [ "$(id -u)" -eq 0 ]; then
    broker_user=root
    id mosquitto >/dev/null 2>&1 && broker_user=mosquitto
    grep -q '^user ' "$dir/mosquitto.conf" || echo "user $broker_user" >>"$dir/mosquitto.conf"
    chown -R "$broker_user" "$dir"
  fi
  mosquitto -c "$dir/mosquitto.conf" -d
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PLAIN_PORT") 2>/dev/null && running && break
    sleep 0.05
  done
  running || { echo "start-mosquitto: the broker did not start (see $dir/mosquitto.log)" >&2; exit 1; }
fi
cat "$env_file"
