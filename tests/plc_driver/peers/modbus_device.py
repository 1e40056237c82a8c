"""A Modbus device (slave) for the link tests, on pymodbus: RTU or ASCII on a serial line, or TCP
on a loopback port the system chooses. It prints "ready" (with the port for TCP), then obeys one
command a line on stdin and answers each with one line:
  set hr|co UNIT ADDR V...    -> ok
  get hr|co UNIT ADDR N       -> values V...
  mute UNIT / unmute UNIT     -> ok   (a muted unit does not answer at all)
It ends when stdin closes.

usage: modbus_device.py rtu|ascii DEVICE UNITS | tcp UNITS   (UNITS: comma-separated unit ids)
"""
import asyncio
import logging
import sys
import threading

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer

TABLES = {"hr": 3, "co": 1}


def unit_store():
    def block():
        return ModbusSequentialDataBlock(0, [0] * 10000)
    return ModbusSlaveContext(di=block(), co=block(), hr=block(), ir=block(), zero_mode=True)


def obey(words, context, stores):
    command = words[0]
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
    stores = {u: unit_store() for u in units}
    context = ModbusServerContext(slaves=dict(stores), single=False)
    if kind == "tcp":
        server = ModbusTcpServer(context, address=("127.0.0.1", 0), ignore_missing_slaves=True)
        serving = asyncio.create_task(server.serve_forever())
        for _ in range(500):
            if server.server is not None:
                break
            await asyncio.sleep(0.01)
        print("ready", server.server.sockets[0].getsockname()[1], flush=True)
    else:
        framer = ModbusAsciiFramer if kind == "ascii" else ModbusRtuFramer
        server = ModbusSerialServer(context, framer, port=argv[2], baudrate=115200, ignore_missing_slaves=True)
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
