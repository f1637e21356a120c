"""Faults between a screen and the program, for the display's browser tests
and benchmarks: a TCP relay whose network can be cut without a word (the
Wi-Fi of a tablet gone: nothing arrives, nothing is refused) and restored,
and a simulated ESC/POS network printer that answers status queries and
keeps what it printed."""
import socket
import threading


class CuttableLink:
    """Listens on 127.0.0.1 (a free port) and relays each connection to
    `port`. cut() stops relaying and holds every connection open in
    silence, new ones included; restore() drops what was held, as a network
    coming back finds its old connections dead, and relays again."""

    def __init__(self, port):
        self.target = port
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.is_cut = False
        self.held = []
        self.closing = False
        threading.Thread(target=self._accept, daemon=True).start()

    def cut(self):
        with self.lock:
            self.is_cut = True

    def restore(self):
        with self.lock:
            self.is_cut = False
            held, self.held = self.held, []
        for connection in held:
            _close(connection)

    def close(self):
        self.closing = True
        _close(self.listener)
        self.restore()

    def _accept(self):
        while not self.closing:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.held.append(client)
                if self.is_cut:
                    continue
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target), 5)
            except OSError:
                _close(client)
                continue
            with self.lock:
                self.held.append(upstream)
            for source, sink in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(source, sink), daemon=True).start()

    def _pump(self, source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                while True:
                    with self.lock:
                        cut = self.is_cut
                    if not cut:
                        break
                    threading.Event().wait(0.05)  # held in silence
                sink.sendall(data)
        except OSError:
            pass
        _close(source)
        _close(sink)


def _close(connection):
    try:
        connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    connection.close()


class EscPosSink:
    """A network printer on 127.0.0.1 (a free port) that answers the real
    time status (DLE EOT n) and the processed query (GS r n) as a ready
    printer does, and keeps the bytes of each connection."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.jobs = []  # bytes of each connection the client closed
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def port_path(self):
        return "socket://127.0.0.1:%d?escpos" % self.port

    def texts(self):
        """Each job's text, decoded as the code page the tickets use."""
        with self.lock:
            return [job.decode("cp860", "replace") for job in self.jobs]

    def close(self):
        _close(self.listener)

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        received = b""
        answered = 0  # bytes of `received` looked at for queries
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                received += data
                while True:
                    status = received.find(b"\x10\x04", answered)
                    processed = received.find(b"\x1dr", answered)
                    found = [at for at in (status, processed) if at >= 0 and at + 2 < len(received)]
                    if not found:
                        break
                    at = min(found)
                    client.sendall(b"\x12" if at == status else b"\x00")
                    answered = at + 3
        except OSError:
            pass
        client.close()
        with self.lock:
            self.jobs.append(received)
