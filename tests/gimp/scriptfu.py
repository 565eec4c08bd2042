"""A client of GIMP's Script-Fu server, for driving a GIMP that shows its window.

  scriptfu.py port                 prints a free TCP port for the server
  scriptfu.py run PORT SCRIPT      runs SCRIPT, prints its value (a string without its quotes);
                                   waits up to a minute for the server to listen
Exit status 1 when the script fails (its message on stderr), 2 when no server answers.
"""
import socket
import struct
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect(port, wait):
    end = time.monotonic() + wait
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=300)
        except OSError:
            if time.monotonic() > end:
                raise
            time.sleep(0.2)


def receive(s, count):
    data = b""
    while len(data) < count:
        chunk = s.recv(count - len(data))
        if not chunk:
            raise EOFError("the server closed the connection")
        data += chunk
    return data


def run(port, script):
    """(failed, text): the server's answer is 'G', an error flag and the text's length."""
    body = script.encode()
    with connect(port, 60) as s:
        s.sendall(b"G" + struct.pack(">H", len(body)) + body)
        _, error, length = struct.unpack(">BBH", receive(s, 4))
        return error != 0, receive(s, length).decode(errors="replace")


def main(argv):
    if argv[1] == "port":
        print(free_port())
        return 0
    try:
        failed, text = run(int(argv[2]), argv[3])
    except (OSError, EOFError) as e:
        print(f"scriptfu: no answer from the Script-Fu server: {e}", file=sys.stderr)
        return 2
    if failed:
        print(text, file=sys.stderr)
        return 1
    print(text[1:-1] if len(text) >= 2 and text[0] == text[-1] == '"' else text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
