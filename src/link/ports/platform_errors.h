// How the failures that Qt reports for serial ports and TCP sockets map onto
// the status codes of the serial and TCP operations (serial_port.h,
// tcp_client.h), so that the operator sees the text that fits the failure.
#pragma once

#include <QAbstractSocket>
#include <QSerialPort>

// A failed open of a serial port. (A baud rate the device refuses is reported
// by OpenComConfig itself as kComInvalidBaudRate.)
int SerialStatusFor(QSerialPort::SerialPortError error);

// A failed connect to a TCP server. (A connect that outlasts its time-out is
// reported by ConnectToTCPServer itself as kTcpTimeOutErr.)
int TcpStatusFor(QAbstractSocket::SocketError error);
