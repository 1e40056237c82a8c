"""A Modbus RTU master for the link tests, on pymodbus: asks the panel on a serial line, one
request a line on stdin, and prints one line for each:
  rhr|rir|rco|rdi UNIT ADDR N   -> values V...   (holding, input registers, coils, inputs)
  whr UNIT ADDR V...            -> ok            (write registers)
  wco UNIT ADDR 0|1             -> ok            (write one coil)
  raw HEX                       -> reply HEX     (the bytes as they stand, with their CRC added)
or "error TEXT" when the panel did not answer or answered with an exception.

usage: modbus_master.py DEVICE
"""
import logging
import sys
import time

from pymodbus.client import ModbusSerialClient
from pymodbus.framer.rtu_framer import ModbusRtuFramer


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def raw(client, text):
    """A request no well-behaved master would build, to see how the panel turns it away."""
    frame = bytes.fromhex(text)
    client.socket.reset_input_buffer()
    client.socket.write(frame + crc16(frame))
    reply = b""
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline and (len(reply) < 5 or client.socket.in_waiting):
        reply += client.socket.read(max(1, client.socket.in_waiting))
    return "reply " + reply[:-2].hex() if len(reply) >= 5 else "error no reply"


def ask(client, words):
    if words[0] == "raw":
        return raw(client, "".join(words[1:]))
    command, unit, address = words[0], int(words[1]), int(words[2])
    rest = [int(w) for w in words[3:]]
    if command == "whr":
        reply = client.write_registers(address, rest, slave=unit)
    elif command == "wco":
        reply = client.write_coil(address, bool(rest[0]), slave=unit)
    else:
        read = {"rhr": client.read_holding_registers, "rir": client.read_input_registers,
                "rco": client.read_coils, "rdi": client.read_discrete_inputs}[command]
        reply = read(address, rest[0], slave=unit)
    if reply.isError():
        return "error " + str(reply)
    if command in ("whr", "wco"):
        return "ok"
    values = reply.registers if command in ("rhr", "rir") else reply.bits[: rest[0]]
    return "values " + " ".join(str(int(v)) for v in values)


def main(device):
    client = ModbusSerialClient(port=device, framer=ModbusRtuFramer, baudrate=115200, timeout=2, retries=0)
    if not client.connect():
        print("error cannot open " + device, flush=True)
        return
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            answer = ask(client, words)
        except Exception as error:  # the test reads the reason
            answer = "error " + str(error)
        print(answer, flush=True)
    client.close()


if __name__ == "__main__":
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    main(sys.argv[1])
