"""A Modbus device (slave) for the link tests, on pymodbus: RTU or ASCII on a serial line, or TCP
on a loopback port the system chooses. It prints "ready" (with the port for TCP), then obeys one
command a line on stdin and answers each with one line:
  set hr|co UNIT ADDR V...    -> ok
  get hr|co UNIT ADDR N       -> values V...
  mute UNIT / unmute UNIT     -> ok   (a muted unit does not answer at all)
  fault lose|busy|late N [MS] -> ok   (the next N register or coil writes: carried out without a
                                       reply, refused with exception 6 (busy) and not carried out,
                                       or answered MS ms late)
  executed UNIT ADDR          -> count N   (how often a write of holding register ADDR was carried out)
  history UNIT ADDR           -> values V...   (the values those writes carried, oldest first)
  written UNIT ADDR V         -> at NS | none  (when the first write of V to holding register ADDR
                                       was carried out, in nanoseconds of the monotonic clock)
  selfclear UNIT ADDR         -> ok   (holding register ADDR is a command word: once a write of it
                                       is carried out, the device acts and sets it back to 0)
It ends when stdin closes.

usage: modbus_device.py rtu|ascii DEVICE UNITS | tcp UNITS   (UNITS: comma-separated unit ids)
"""
import asyncio
import logging
import sys
import threading
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.pdu import ExceptionResponse
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer

TABLES = {"hr": 3, "co": 1}
WRITE_FUNCTIONS = (5, 6, 15, 16)
BUSY = 6


class Faults:
    """What the next writes suffer, shared by the command loop and the server's thread."""

    def __init__(self):
        self.lock = threading.Lock()
        self.mode = None
        self.left = 0
        self.delay = 0.0
        self.pending = None   # the fault of the write being answered
        self.executed = {}    # (unit, address) -> times a holding register write was carried out
        self.history = {}     # (unit, address) -> the values written there, oldest first
        self.stamps = {}      # (unit, address, value) -> monotonic ns of its first write
        self.commands = set()   # (unit, address) of the self-clearing command words

    def arm(self, mode, count, delay_ms):
        with self.lock:
            self.mode, self.left, self.delay = mode, count, delay_ms / 1000.0

    def take(self):
        with self.lock:
            if self.left <= 0:
                return None
            self.left -= 1
            return self.mode


FAULTS = Faults()


class UnitStore(ModbusSlaveContext):
    """A unit whose writes can be refused as busy, and which counts the writes it carries out."""

    def __init__(self, unit, **blocks):
        super().__init__(**blocks)
        self.unit = unit

    def setValues(self, fc_as_hex, address, values):  # noqa: N802 (pymodbus' name)
        if fc_as_hex in WRITE_FUNCTIONS:
            FAULTS.pending = FAULTS.take()
            if FAULTS.pending == "busy":
                return
            if fc_as_hex in (6, 16):
                with FAULTS.lock:
                    for i in range(len(values)):
                        key = (self.unit, address + i)
                        FAULTS.executed[key] = FAULTS.executed.get(key, 0) + 1
                        FAULTS.history.setdefault(key, []).append(int(values[i]))
                        FAULTS.stamps.setdefault(key + (int(values[i]),), time.monotonic_ns())
        super().setValues(fc_as_hex, address, values)
        if fc_as_hex in (6, 16):
            with FAULTS.lock:
                cleared = [i for i in range(len(values)) if (self.unit, address + i) in FAULTS.commands]
            for i in cleared:
                super().setValues(3, address + i, [0])


def manipulate(response):
    fault, FAULTS.pending = FAULTS.pending, None
    if fault == "lose":
        response.should_respond = False
    elif fault == "late":
        time.sleep(FAULTS.delay)
    elif fault == "busy":
        busy = ExceptionResponse(response.function_code, BUSY)
        busy.transaction_id, busy.unit_id = response.transaction_id, response.unit_id
        return busy, False
    return response, False


def unit_store(unit=0):
    def block():
        return ModbusSequentialDataBlock(0, [0] * 10000)
    return UnitStore(unit, di=block(), co=block(), hr=block(), ir=block(), zero_mode=True)


def obey(words, context, stores):
    command = words[0]
    if command == "fault":
        FAULTS.arm(words[1], int(words[2]), int(words[3]) if len(words) > 3 else 0)
        return "ok"
    if command == "executed":
        with FAULTS.lock:
            return "count " + str(FAULTS.executed.get((int(words[1]), int(words[2])), 0))
    if command == "history":
        with FAULTS.lock:
            written = FAULTS.history.get((int(words[1]), int(words[2])), [])
            return " ".join(["values"] + [str(v) for v in written])
    if command == "written":
        with FAULTS.lock:
            stamp = FAULTS.stamps.get((int(words[1]), int(words[2]), int(words[3])))
            return "none" if stamp is None else "at " + str(stamp)
    if command == "selfclear":
        with FAULTS.lock:
            FAULTS.commands.add((int(words[1]), int(words[2])))
        return "ok"
    if command == "mute":
        del context[int(words[1])]
        return "ok"
    if command == "unmute":
        context[int(words[1])] = stores[int(words[1])]
        return "ok"
    table, unit, address = TABLES[words[1]], int(words[2]), int(words[3])
    rest = [int(w) for w in words[4:]]
    if command == "set":
        stores[unit].setValues(table, address, rest)
        return "ok"
    return "values " + " ".join(str(int(v)) for v in stores[unit].getValues(table, address, rest[0]))


def command_loop(loop, context, stores, done):
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            answer = obey(words, context, stores)
        except Exception as error:  # the test reads the reason
            answer = "error " + str(error)
        print(answer, flush=True)
    loop.call_soon_threadsafe(done.set)


async def main(argv):
    kind = argv[1]
    units = [int(u) for u in argv[-1].split(",")]
    stores = {u: unit_store(u) for u in units}
    context = ModbusServerContext(slaves=dict(stores), single=False)
    if kind == "tcp":
        server = ModbusTcpServer(context, address=("127.0.0.1", 0), ignore_missing_slaves=True,
                                 response_manipulator=manipulate)
        serving = asyncio.create_task(server.serve_forever())
        for _ in range(500):
            if server.server is not None:
                break
            await asyncio.sleep(0.01)
        print("ready", server.server.sockets[0].getsockname()[1], flush=True)
    else:
        framer = ModbusAsciiFramer if kind == "ascii" else ModbusRtuFramer
        server = ModbusSerialServer(context, framer, port=argv[2], baudrate=115200, ignore_missing_slaves=True,
                                    response_manipulator=manipulate)
        await server.start()
        serving = None
        print("ready", flush=True)
    done = asyncio.Event()
    threading.Thread(target=command_loop, args=(asyncio.get_running_loop(), context, stores, done), daemon=True).start()
    await done.wait()
    if serving:
        serving.cancel()
    await server.shutdown() if hasattr(server, "shutdown") else None


if __name__ == "__main__":
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    asyncio.run(main(sys.argv))
