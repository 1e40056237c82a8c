"""Modbus stations of our own that misbehave on purpose, for the reply matching tests: RTU on one
end of a pseudo-terminal pair, or a Modbus TCP server on a loopback port the system chooses (then
the units sit behind one server). Holding register ADDR of unit U holds U*1000+ADDR, coil ADDR holds
(U+ADDR)%2, so any value shown elsewhere is foreign; what a misbehaving unit makes up holds 9999.
It prints "ready" (with the port for TCP), then answers one command a line on stdin:
  asked UNIT            -> count N       (requests of that unit seen)
  executed UNIT ADDR    -> count N       (how often a write of holding register ADDR was carried out)
and ends when stdin closes.

usage: hostile_device.py rtu DEVICE UNITS BAD MODE [MS] | tcp UNITS BAD MODE [MS]
MODE of unit BAD: good, late (every reply MS ms late), duplicate (every reply twice), stale (an
older reply again MS ms after each reply; on TCP with its old transaction number, before the
reply), wrongunit (another unit's number), wrongfunction, short (a register fewer), noise (line
noise before each reply), badcrc (RTU: every reply with its check spoilt).
"""
import os
import select
import socket
import sys
import termios
import time
import tty

MADE_UP = 9999


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def rtu(unit, pdu):
    body = bytes([unit]) + pdu
    crc = crc16(body)
    return body + bytes([crc & 0xFF, crc >> 8])


def words(values):
    out = bytearray([len(values) * 2])
    for v in values:
        out += bytes([(v >> 8) & 0xFF, v & 0xFF])
    return bytes(out)


class Stations:
    def __init__(self, units, bad, mode, ms):
        self.units, self.bad, self.mode, self.delay = units, bad, mode, ms / 1000.0
        self.registers = {}
        self.asked = {}
        self.executed = {}
        self.previous = {}   # unit -> its last reply PDU

    def register(self, unit, address):
        return self.registers.get((unit, address), (unit * 1000 + address) & 0xFFFF)

    def answer(self, unit, pdu):
        """The honest reply PDU of a request, or None when it is not understood."""
        function = pdu[0]
        if len(pdu) < 5:
            return None
        address, count = int.from_bytes(pdu[1:3], "big"), int.from_bytes(pdu[3:5], "big")
        if function in (3, 4):
            return bytes([function]) + words([self.register(unit, address + i) for i in range(count)])
        if function in (1, 2):
            bits = bytearray((count + 7) // 8)
            for i in range(count):
                if (unit + address + i) % 2:
                    bits[i // 8] |= 1 << (i % 8)
            return bytes([function, len(bits)]) + bytes(bits)
        if function == 16:
            for i in range(count):
                value = int.from_bytes(pdu[6 + 2 * i:8 + 2 * i], "big")
                self.registers[(unit, address + i)] = value
                self.executed[(unit, address + i)] = self.executed.get((unit, address + i), 0) + 1
            return pdu[:5]
        if function == 5:
            return pdu[:5]
        return None

    def replies(self, unit, pdu):
        """(delay in seconds, unit, PDU, old) of what goes back; old: sent as an older reply."""
        self.asked[unit] = self.asked.get(unit, 0) + 1
        honest = self.answer(unit, pdu)
        if honest is None:
            return []
        previous, self.previous[unit] = self.previous.get(unit), honest
        if unit != self.bad or self.mode == "good":
            return [(0, unit, honest, False)]
        mode = self.mode
        count = int.from_bytes(pdu[3:5], "big")
        if mode == "late":
            return [(self.delay, unit, honest, False)]
        if mode == "duplicate":
            return [(0, unit, honest, False), (0, unit, honest, False)]
        if mode == "stale":
            out = [(0, unit, honest, False)]
            if previous is not None:
                out.append((self.delay, unit, previous, True))
            return out
        if mode == "wrongunit":
            other = next(u for u in self.units if u != unit)
            return [(0, other, bytes([pdu[0]]) + words([MADE_UP] * count), False)] if pdu[0] in (3, 4) else []
        if mode == "wrongfunction":
            return [(0, unit, bytes([4 if pdu[0] == 3 else 3]) + words([MADE_UP] * count), False)]
        if mode == "short":
            return [(0, unit, bytes([pdu[0]]) + words([MADE_UP] * max(count - 1, 0)), False)] if pdu[0] in (3, 4) else []
        if mode == "badcrc":
            return [(0, unit, honest, "badcrc")]
        if mode == "noise":
            return [(0, None, bytes([unit, 3, 250, 1, 2, 3]), False), (0, unit, honest, False)]
        return [(0, unit, honest, False)]


def request_length(buffer):
    """The length of the RTU request at the start of buffer, or None when more is needed."""
    if len(buffer) < 2:
        return None
    if buffer[1] == 16:
        return 9 + buffer[6] if len(buffer) >= 7 else None
    return 8


def obey(line, stations):
    words_ = line.split()
    if words_[0] == "asked":
        return "count %d" % stations.asked.get(int(words_[1]), 0)
    if words_[0] == "executed":
        return "count %d" % stations.executed.get((int(words_[1]), int(words_[2])), 0)
    return "error unknown command"


def serve(kind, argv):
    if kind == "rtu":
        device, rest = argv[2], argv[3:]
    else:
        device, rest = None, argv[2:]
    units = [int(u) for u in rest[0].split(",")]
    stations = Stations(units, int(rest[1]), rest[2], int(rest[3]) if len(rest) > 3 else 0)
    pending = []   # (when, bytes, connection)
    listener = conn = line = None
    if kind == "rtu":
        line = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(line)
        termios.tcflush(line, termios.TCIOFLUSH)
        print("ready", flush=True)
    else:
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        print("ready", listener.getsockname()[1], flush=True)
    buffer = bytearray()
    previous_tid = {}
    while True:
        now = time.monotonic()
        for item in [p for p in pending if p[0] <= now]:
            pending.remove(item)
            try:
                if kind == "rtu":
                    os.write(line, item[1])
                else:
                    item[2].sendall(item[1])
            except OSError:
                pass
        watched = [sys.stdin] + [x for x in (line, listener, conn) if x is not None]
        timeout = max(0.0, min(p[0] for p in pending) - now) if pending else 0.5
        readable, _, _ = select.select(watched, [], [], timeout)
        for source in readable:
            if source is sys.stdin:
                text = sys.stdin.readline()
                if not text:
                    return
                if text.strip():
                    print(obey(text, stations), flush=True)
            elif source is listener:
                if conn is not None:
                    conn.close()
                conn, _ = listener.accept()
                buffer = bytearray()
            elif source is line:
                buffer += os.read(line, 512)
                while True:
                    length = request_length(buffer)
                    if length is None or len(buffer) < length:
                        break
                    frame, buffer = bytes(buffer[:length]), buffer[length:]
                    if crc16(frame[:-2]) != int.from_bytes(frame[-2:], "little"):
                        buffer = bytearray()
                        break
                    if frame[0] not in units:
                        continue
                    # What goes back at once goes in one write, as one burst on the line.
                    burst = b""
                    for delay, unit, pdu, old in stations.replies(frame[0], frame[1:-2]):
                        data = pdu if unit is None else rtu(unit, pdu)
                        if old == "badcrc":
                            data = data[:-1] + bytes([data[-1] ^ 0x5A])
                        if delay == 0:
                            burst += data
                        else:
                            pending.append((time.monotonic() + delay, data, None))
                    if burst:
                        os.write(line, burst)
            else:
                data = conn.recv(512)
                if not data:
                    conn.close()
                    conn = None
                    continue
                buffer += data
                while len(buffer) >= 7 and len(buffer) >= 6 + int.from_bytes(buffer[4:6], "big"):
                    length = 6 + int.from_bytes(buffer[4:6], "big")
                    frame, buffer = bytes(buffer[:length]), buffer[length:]
                    tid, unit = int.from_bytes(frame[0:2], "big"), frame[6]
                    if unit not in units:
                        continue
                    old_tid = previous_tid.get(unit)
                    previous_tid[unit] = tid
                    for delay, reply_unit, pdu, old in stations.replies(unit, frame[7:]):
                        if reply_unit is None:
                            continue
                        if old == "badcrc":
                            old = False
                        if old and old_tid is None:
                            continue
                        # A stale reply on TCP is the older transaction's, sent before this one's.
                        when = time.monotonic() + (0 if old else delay)
                        header = (old_tid if old else tid).to_bytes(2, "big") + b"\0\0" + (len(pdu) + 1).to_bytes(2, "big")
                        pending.insert(0 if old else len(pending), (when, header + bytes([reply_unit]) + pdu, conn))


if __name__ == "__main__":
    serve(sys.argv[1], sys.argv)
