# SPDX-License-Identifier: GPL-3.0-or-later
"""A TCP relay for the POP3 benchmark: counts the bytes each way (and, for TLS, the records the
server sent) and can hold the link to a rate, as a slow line would, or delay every byte by a
fixed time each way, as a distant server's line does. It runs in a thread of the measuring
script."""
import asyncio
import threading
import time


class _Rate:
    """Holds one direction to bytes_per_s as a token bucket: each chunk leaves when the line
    would have carried everything before it, less a burst of one chunk that an idle line has in
    hand. Without that credit every short answer would wait for the event loop's timer (about a
    millisecond, far longer than a few hundred bytes take at this rate)."""

    def __init__(self, bytes_per_s, burst):
        self.bytes_per_s = bytes_per_s
        self.burst = burst
        self.free_at = 0.0

    async def wait(self, size):
        if not self.bytes_per_s:
            return
        now = time.monotonic()
        self.free_at = max(self.free_at, now - self.burst / self.bytes_per_s)
        self.free_at += size / self.bytes_per_s
        if self.free_at > now:
            await asyncio.sleep(self.free_at - now)


class _Records:
    """Counts the TLS records of one direction from their 5-byte headers, which may be split
    between chunks."""

    def __init__(self):
        self.count = 0
        self._header = b""
        self._skip = 0  # bytes of the current record still to come

    def feed(self, chunk):
        at = 0
        while at < len(chunk):
            if self._skip:
                step = min(self._skip, len(chunk) - at)
                self._skip -= step
                at += step
                continue
            need = 5 - len(self._header)
            self._header += chunk[at:at + need]
            at += need
            if len(self._header) == 5:
                self._skip = int.from_bytes(self._header[3:5], "big")
                self._header = b""
                self.count += 1


class Relay:
    """Listens on 127.0.0.1 (port chosen free) and forwards every connection to target.
    `down` counts the bytes read from the server, `up` those sent to it, `records` the TLS
    records read from the server (meaningful on a TLS link only)."""

    CHUNK = 16 * 1024

    def __init__(self, target_host, target_port, bytes_per_s=0, delay_s=0.0):
        self.target = (target_host, int(target_port))
        self.bytes_per_s = bytes_per_s
        self.delay_s = delay_s  # each way: a round trip takes twice this
        self.down = 0
        self.up = 0
        self.records = 0
        self._connections = set()
        self._lock = threading.Lock()
        self._loop = asyncio.new_event_loop()
        ready = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(ready,), daemon=True)
        self._thread.start()
        ready.wait()

    def take_counts(self):
        """The bytes each way and the server's records since the last call: (down, up,
        records)."""
        with self._lock:
            counts = (self.down, self.up, self.records)
            self.down = self.up = self.records = 0
        return counts

    def close(self):
        """Stops listening, lets the connections under way end (each when both sides have
        closed, or is cut after 10 s) and stops the relay's thread."""
        asyncio.run_coroutine_threadsafe(self._shut_down(), self._loop).result()
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join()
        self._loop.close()

    async def _shut_down(self):
        self._server.close()
        if self._connections:
            _, cut = await asyncio.wait(self._connections, timeout=10)
            for connection in cut:
                connection.cancel()

    def _run(self, ready):
        asyncio.set_event_loop(self._loop)
        self._server = self._loop.run_until_complete(
            asyncio.start_server(self._serve, "127.0.0.1", 0))
        self.port = self._server.sockets[0].getsockname()[1]
        ready.set()
        self._loop.run_forever()

    async def _serve(self, client_reader, client_writer):
        connection = asyncio.current_task()
        self._connections.add(connection)
        try:
            server_reader, server_writer = await asyncio.open_connection(*self.target)
            await asyncio.gather(
                self._pump(server_reader, client_writer, _Rate(self.bytes_per_s, self.CHUNK),
                           "down", _Records()),
                self._pump(client_reader, server_writer, _Rate(self.bytes_per_s, self.CHUNK),
                           "up"))
        finally:
            self._connections.discard(connection)

    async def _pump(self, reader, writer, rate, direction, records=None):
        if self.delay_s:
            await self._delayed_pump(reader, writer, direction)
            return
        try:
            while True:
                chunk = await reader.read(self.CHUNK)
                if not chunk:
                    break
                await rate.wait(len(chunk))
                with self._lock:
                    setattr(self, direction, getattr(self, direction) + len(chunk))
                    if records is not None:
                        before = records.count
                        records.feed(chunk)
                        self.records += records.count - before
                writer.write(chunk)
                await writer.drain()
        except ConnectionError:
            pass
        finally:
            writer.close()

    async def _delayed_pump(self, reader, writer, direction):
        """Forwards each chunk delay_s after it was read, in order; chunks read meanwhile are
        on their way too, so a line full of data costs the delay once, not once a chunk."""
        line = asyncio.Queue()

        async def deliver():
            while True:
                due, chunk = await line.get()
                if chunk is None:
                    break
                wait = due - time.monotonic()
                if wait > 0:
                    await asyncio.sleep(wait)
                writer.write(chunk)
                await writer.drain()

        delivering = asyncio.ensure_future(deliver())
        try:
            while True:
                chunk = await reader.read(self.CHUNK)
                if not chunk:
                    break
                with self._lock:
                    setattr(self, direction, getattr(self, direction) + len(chunk))
                line.put_nowait((time.monotonic() + self.delay_s, chunk))
        except ConnectionError:
            pass
        finally:
            line.put_nowait((0, None))
            try:
                await delivering
            except ConnectionError:
                pass
            writer.close()
