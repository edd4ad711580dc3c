"""The listening socket and its connections, polled from Live's main thread.

Every socket is non-blocking and each poll does a bounded amount of work, so Live's
screen never waits on a client: at most ACCEPTS_PER_TICK new connections, at most
READ_BUDGET bytes read over all connections, one non-blocking send per answer.

Idle clients must not keep the program out: a connection has LINE_SECONDS from its
first moment to deliver its whole request line (the program writes it at once), and
ANSWER_SECONDS to take the answer; one that dawdles is closed without an answer. With
MAX_CONNECTIONS open, a newcomer takes the place of the connection that has waited
longest for its line; only when every one is being worked on or answered is the
newcomer closed.
"""
import socket
import time

from . import wire

HOST = "127.0.0.1"
MAX_CONNECTIONS = 8
ACCEPTS_PER_TICK = 8
READ_CHUNK = 65536
READ_BUDGET = 262144
LINE_SECONDS = 3.0
ANSWER_SECONDS = 10.0
REBIND_SECONDS = 2.0

# A peer that has gone must not take Live down with SIGPIPE.
_SEND_FLAGS = getattr(socket, "MSG_NOSIGNAL", 0)

_READING, _WORKING, _WRITING = range(3)


class Connection(object):
    def __init__(self, sock, now):
        self.sock = sock
        self.inbox = bytearray()
        self.outbox = b""
        self.deadline = now + LINE_SECONDS
        self.state = _READING
        self.closed = False


class Server(object):
    """handle(line, connection) gets each request line (bytes, without the line feed)
    and returns the answer object, or None when a job will answer later through
    answer(connection, answer)."""

    def __init__(self, port, handle, log):
        self._port = port
        self._handle = handle
        self._log = log
        self._listener = None
        self._next_bind = 0.0
        self._bind_failed = False
        self._connections = []

    def listening(self):
        return self._listener is not None

    def open_connections(self):
        return len(self._connections)

    def poll(self):
        now = time.monotonic()
        self._listen(now)
        self._accept(now)
        budget = READ_BUDGET
        for c in list(self._connections):
            if c.state == _READING:
                budget = self._read(c, now, budget)
            elif c.state == _WRITING:
                self._write(c, now)
        self._connections = [c for c in self._connections if not c.closed]

    def answer(self, connection, answer):
        """Queues the answer; it leaves on this and the following polls."""
        if connection.closed:
            return
        try:
            connection.outbox = wire.encode(answer)
        except (TypeError, ValueError):
            connection.outbox = wire.encode(wire.failure("The script made an answer it can't send"))
        connection.state = _WRITING
        connection.deadline = time.monotonic() + ANSWER_SECONDS
        self._write(connection, time.monotonic())

    def close(self):
        for c in self._connections:
            self._close(c)
        self._connections = []
        if self._listener is not None:
            self._listener.close()
            self._listener = None

    def _listen(self, now):
        if self._listener is not None or now < self._next_bind:
            return
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            sock.bind((HOST, self._port))
            sock.listen(16)
            sock.setblocking(False)
        except OSError as e:
            sock.close()
            self._next_bind = now + REBIND_SECONDS
            if not self._bind_failed:
                self._log("can't listen on %s:%d yet (%s); trying again" % (HOST, self._port, e))
                self._bind_failed = True
            return
        self._listener = sock
        self._bind_failed = False
        self._log("listening on %s:%d" % (HOST, self._port))

    def _accept(self, now):
        if self._listener is None:
            return
        for _ in range(ACCEPTS_PER_TICK):
            try:
                sock, _address = self._listener.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as e:
                self._log("accept failed: %s" % (e,))
                return
            if len(self._connections) >= MAX_CONNECTIONS and not self._make_room():
                sock.close()
                continue
            try:
                sock.setblocking(False)
                if hasattr(socket, "SO_NOSIGPIPE"):
                    sock.setsockopt(socket.SOL_SOCKET, socket.SO_NOSIGPIPE, 1)
            except OSError:
                sock.close()
                continue
            self._connections.append(Connection(sock, now))

    def _make_room(self):
        """Closes the connection that has waited longest for its line; False when none
        is waiting for one."""
        waiting = [c for c in self._connections if c.state == _READING and not c.closed]
        if not waiting:
            return False
        oldest = min(waiting, key=lambda c: c.deadline)
        self._close(oldest)
        self._connections.remove(oldest)
        return True

    def _read(self, c, now, budget):
        if now > c.deadline:
            self._close(c)
            return budget
        ended = False
        while budget > 0:
            want = min(READ_CHUNK, budget, wire.MAX_LINE + 1 - len(c.inbox))
            try:
                chunk = c.sock.recv(want)
            except (BlockingIOError, InterruptedError):
                break
            except OSError:
                self._close(c)
                return budget
            if not chunk:
                ended = True
                break
            budget -= len(chunk)
            # Only the new bytes are searched: the line feed is found once, in raw bytes.
            feed = chunk.find(b"\n")
            if feed >= 0:
                c.inbox += chunk[:feed]
                self._request(c)
                return budget
            c.inbox += chunk
            if len(c.inbox) > wire.MAX_LINE:
                c.inbox = bytearray()
                self.answer(c, wire.failure("The request is longer than 1 MiB"))
                return budget
        if ended:
            # A client that closed its side without a line feed still gets its answer.
            if c.inbox:
                self._request(c)
            else:
                self._close(c)
        return budget

    def _request(self, c):
        line, c.inbox = c.inbox, bytearray()
        c.state = _WORKING
        try:
            answer = self._handle(line, c)
        except Exception as e:
            answer = wire.failure("The script failed: %s" % (e,))
        if answer is not None:
            self.answer(c, answer)

    def _write(self, c, now):
        if now > c.deadline:
            self._close(c)
            return
        try:
            sent = c.sock.send(c.outbox, _SEND_FLAGS)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            self._close(c)
            return
        c.outbox = c.outbox[sent:]
        if not c.outbox:
            self._close(c)

    def _close(self, c):
        if c.closed:
            return
        c.closed = True
        try:
            c.sock.close()
        except OSError:
            pass
