#!/usr/bin/env bash
# Makes sure that a CUPS server answers on this machine and that it has the
# PDF queue the printing tests print to (cups-pdf, writing into a folder of its
# own). Starts the server when none runs, listening on loopback only; safe to
# run again. Prints the queue name and its output folder.
set -euo pipefail

queue=${QUARVEL_PDF_QUEUE:-QuarvelPDF}
config_name=quarvel
out_dir=/var/spool/cups-pdf/$config_name
state_dir=/run/quarvel-cups

if ! lpstat -r >/dev/null 2>&1 || ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  # The system's configuration without its own listeners or browsing, and
  # with loopback listeners only.
  mkdir -p "$state_dir" /run/cups
  sed -E '/^[[:space:]]*(Listen|Port|Browsing|BrowseLocalProtocols|BrowseAddress)[[:space:]]/d' \
    /etc/cups/cupsd.conf >"$state_dir/cupsd.conf"
  {
    echo "Listen 127.0.0.1:631"
    echo "Listen /run/cups/cups.sock"
    echo "Browsing No"
  } >>"$state_dir/cupsd.conf"
  /usr/sbin/cupsd -c "$state_dir/cupsd.conf" -s /etc/cups/cups-files.conf
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.2
  done
  lpstat -r | grep -q 'is running' || { echo "start-cups-pdf: the CUPS server did not start" >&2; exit 1; }
fi

# cups-pdf reads /etc/cups/cups-pdf-NAME.conf for a queue whose device is
# cups-pdf:/NAME: this queue writes into its own folder, files named by job.
mkdir -p "$out_dir"
cat >"/etc/cups/cups-pdf-$config_name.conf" <<CONF
Out $out_dir
AnonDirName $out_dir
Label 1
UserUMask 0022
CONF

if ! lpstat -v "$queue" >/dev/null 2>&1; then
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  lpadmin -p "$queue" -v "cups-pdf:/$config_name" -P "$ppd" -E 2>/dev/null
fi
cupsenable "$queue"
cupsaccept "$queue"
echo "$queue $out_dir"
