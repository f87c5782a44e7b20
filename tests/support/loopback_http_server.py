#!/usr/bin/env python3
"""A one-shot HTTP server on 127.0.0.1 for the upload tests.

It listens on a free port, prints "PORT <n>", takes one connection, checks
the received order upload byte for byte against the request it expects
(rebuilt here from the identifier and the file given on the command line),
answers as the scenario says, prints "CHECK ok" or "CHECK bad: <why>" and
exits. With --save instead of --file it takes whatever file part arrives,
stores it for the test to inspect and checks the rest of the request byte for
byte. Standard library only.
"""

import argparse
import socket
import sys
import time

BOUNDARY = b"--abCDefgH--"
CRLF = b"\r\n"
IO_BOUND_S = 20  # the tests poll longer than any healthy exchange takes

REPLIES = {
    "ok_with_id": b"<html><body>_OK_ order stored ID_ab12_ID</body></html>",
    "ok_without_id": b"<html><body>_OK_ order stored</body></html>",
    "ok_and_failed": b"<html><body>_OK_ but unpacking failed</body></html>",
    "no_ok": b"<html><body>order stored</body></html>",
    # NUL bytes before the marker and inside the id: the client reads them
    # as blanks, so the id comes back as "a b".
    "nul_bytes": b"\0\0<html><body>\0_OK_ order stored ID_a\0b_ID</body></html>",
}

# Not HTTP at all: binary noise with NUL bytes and no marker word.
GARBAGE = bytes((i * 37 + 11) % 256 for i in range(700))

# Sent one piece at a time with pauses, so that each reaches the client in a
# read of its own: "_OK_" only arrives with the second read and the id ends
# with the fifth, while "FAILED" comes sixth, after the client has stopped
# reading.
CHUNKS = [b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n",
          b"_OK_ order stored", b" ID_a", b"b1", b"2_ID", b" but storing FAILED"]
CHUNK_PAUSE_S = 0.5


def expected_request(authority, identifier, contents):
    delimiter = b"--" + BOUNDARY
    body = b"".join([
        delimiter, CRLF,
        b'Content-Disposition: form-data; name="identifier"', CRLF,
        b"Content-Type: text/plain", CRLF,
        b"Content-Length: ", str(len(identifier)).encode(), CRLF,
        CRLF,
        identifier, CRLF,
        delimiter, CRLF,
        b'Content-Disposition: form-data; name="thefile"; filename="out.zip"', CRLF,
        b"Content-Type: application/octet-stream", CRLF,
        b"Content-Length: ", str(len(contents)).encode(), CRLF,
        b"Content-Transfer-Encoding: binary", CRLF,
        CRLF,
        contents, CRLF,
        delimiter, b"--", CRLF,
    ])
    head = b"".join([
        b"POST http://", authority, b"/SW/upload.php HTTP/1.1", CRLF,
        b"Host: ", authority, CRLF,
        b"Connection: close", CRLF,
        b"Content-Type: multipart/form-data; boundary=", BOUNDARY, CRLF,
        b"Content-Length: ", str(len(body)).encode(), CRLF,
        CRLF,
    ])
    return head + body + CRLF


def receive_request(conn):
    """Reads the header block, then the declared body and the line end the
    client sends after it, so that closing leaves nothing unread."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
    head = data.split(b"\r\n\r\n", 1)[0]
    declared = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            declared = int(value.strip())
    total = len(head) + 4 + declared + 2
    while len(data) < total:
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def received_file(got):
    """The file part of a received request, or None when it has no such part."""
    start_marker = b"Content-Transfer-Encoding: binary" + CRLF + CRLF
    tail = CRLF + b"--" + BOUNDARY + b"--" + CRLF + CRLF
    start = got.find(start_marker)
    if start < 0 or not got.endswith(tail):
        return None
    return got[start + len(start_marker):len(got) - len(tail)]


def describe_difference(got, want):
    at = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
    return "first difference at byte %d of %d (expected %d): got %r, want %r" % (
        at, len(got), len(want), got[max(0, at - 20):at + 40], want[max(0, at - 20):at + 40])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", required=True,
                        choices=sorted(REPLIES) + ["close_at_once", "never_answers", "garbage", "six_chunks"])
    parser.add_argument("--host", default="127.0.0.1", help="host name the client was told to use")
    parser.add_argument("--identifier", default="")
    parser.add_argument("--file", help="file whose bytes the client must send")
    parser.add_argument("--save", help="store the received file part here instead of checking it")
    parser.add_argument("--accept-wait", type=int, default=IO_BOUND_S,
                        help="seconds to wait for the connection")
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(args.accept_wait)
    port = listener.getsockname()[1]
    print("PORT %d" % port, flush=True)

    conn, _ = listener.accept()
    listener.close()
    if args.scenario == "close_at_once":
        conn.close()
        print("CHECK none", flush=True)
        return 0

    conn.settimeout(IO_BOUND_S)
    contents = b""
    if args.file:
        with open(args.file, "rb") as f:
            contents = f.read()
    authority = ("%s:%d" % (args.host, port)).encode()
    got = receive_request(conn)
    if args.save:
        contents = received_file(got) or b""
        with open(args.save, "wb") as f:
            f.write(contents)
    want = expected_request(authority, args.identifier.encode(), contents)
    verdict = "CHECK ok" if got == want else "CHECK bad: " + describe_difference(got, want)

    if args.scenario == "never_answers":
        # Hold the connection without a byte until the client gives up.
        try:
            while conn.recv(65536):
                pass
        except (socket.timeout, ConnectionError):
            verdict += " (client never hung up)"
    elif args.scenario == "garbage":
        conn.sendall(GARBAGE)
    elif args.scenario == "six_chunks" and got == want:
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for i, chunk in enumerate(CHUNKS):
            if i:
                time.sleep(CHUNK_PAUSE_S)
            try:
                conn.sendall(chunk)
            except ConnectionError:
                break  # the client stopped reading and hung up
    else:
        reply_body = REPLIES.get(args.scenario, b"") if got == want else b"request check failed"
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                     b"Content-Length: " + str(len(reply_body)).encode() + b"\r\n\r\n" + reply_body)
    conn.close()
    print(verdict, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
