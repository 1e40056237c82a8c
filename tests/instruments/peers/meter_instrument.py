"""A measuring instrument on a serial line, for the instrument tests.

Every command line it hears is printed on stdout; a query (ending in '?') is answered with an
echo of the command and one payload line, a setting with its echo alone. It ends when stdin
closes. Usage: meter_instrument.py DEVICE th2817a|at682
"""
import os
import select
import sys

import serial

ANSWERS = {
    "th2817a": {
        "COMP:MODE?": "PTOL",
        "COMP:TOL:BIN1?": "-1.0000,1.0000",
        "COMP:TOL:BIN2?": "-2.0000,2.0000",
        "COMP:TOL:BIN3?": "-5.0000,5.0000",
        "COMP:SLIM?": "0.00000,0.01300",
        "COMP:TOL:NOM?": "1.00000E-06",
        "FUNC:IMP?": "CPD",
        "FREQ?": "1000",
        "VOLT:LEV?": "1.000",
        "FUNC:IMP:RANG:AUTO?": "1",
        "FUNC:IMP:RANG?": "100",
        "APER?": "MED, 1",
        "FETC?": "1.00500E-06,0.00750,1",
    },
    "at682": {
        "COMP:RES?": "1.5E9",
        "VOLT?": "500",
        "FUNC:RANG:AUTO?": "on",
        "FUNC:RANG?": "2",
        "APER?": "FAST",
        "STATe?": "IDLE",
        "FETC?": "2.0E9,500,PASS",
    },
}


def main():
    device, kind = sys.argv[1], sys.argv[2]
    answers = ANSWERS[kind]
    port = serial.Serial(device, 9600, timeout=0)
    print("ready", flush=True)
    pending = b""
    stdin = sys.stdin.fileno()
    while True:
        readable, _, _ = select.select([stdin, port.fileno()], [], [], 5.0)
        if stdin in readable and not os.read(stdin, 256):
            return
        if port.fileno() not in readable:
            continue
        pending += port.read(4096)
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            command = line.decode("latin-1")
            print(command, flush=True)
            reply = line + b"\n"
            if command in answers:
                reply += answers[command].encode("latin-1") + b"\n"
            port.write(reply)
            port.flush()
        if len(pending) > 4096:
            pending = b""


if __name__ == "__main__":
    main()
