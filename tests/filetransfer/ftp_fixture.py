#!/usr/bin/env python3
"""An FTP server on loopback for the file-transfer tests and benchmark.

The server is pyftpdlib, which we did not write; this script only adds the
controller's side of the fetch protocol around it:

- a ".command" file holding "get X" makes the work file "." + name appear, change
  a few times and settle, then the produced file appears and the work file goes;
- "clear directory" removes every file after a short delay.

It prints "ready PORT" once it listens, and one line per command it answers
("cmd RETR name"), so that a test can count what the client did.
"""

import argparse
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, FileProducer
from pyftpdlib.servers import FTPServer

PRODUCED = {
    "card": "driver.txt",
    "equation": "equation_set.txt",
    "translation": "translation_file.txt",
    "trans log": "transaction_log.txt",
    "event log": "event_log.txt",
    "audit log": "audit_log.txt",
}


def produced_name(request):
    if request in PRODUCED:
        return PRODUCED[request]
    if request.startswith("report "):
        return request.replace(" ", "_") + ".txt"
    return None


def content_for(name, size):
    line = ("%s line of the fixture controller 0123456789\r\n" % name).encode()
    data = (line * (size // len(line) + 1))[:size]
    return data


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--user", default="ftpuser")
    p.add_argument("--password", default="4837Tolvin")
    p.add_argument("--size", type=int, default=4000, help="bytes of a produced file")
    p.add_argument("--changes", type=int, default=4, help="times the work file changes")
    p.add_argument("--interval", type=float, default=0.15, help="seconds between changes")
    p.add_argument("--never-work", action="store_true", help="the work file never appears")
    p.add_argument("--one-byte", action="store_true", help="the produced file stays at 1 byte")
    p.add_argument("--drops", type=int, default=0, help="downloads of a produced file cut short")
    p.add_argument("--drop-after", type=int, default=65536)
    p.add_argument("--grow", type=int, default=0, help="bytes a produced file grows by as its download starts")
    p.add_argument("--odd-listing", action="store_true", help="listings in a DOS-like format")
    p.add_argument("--clear-delay", type=float, default=0.3)
    args = p.parse_args()

    root = os.path.abspath(args.root)
    state = {"drops": args.drops}
    lock = threading.Lock()

    def say(text):
        with lock:
            sys.stdout.write(text + "\n")
            sys.stdout.flush()

    def write_atomic(name, data):
        tmp = os.path.join(root, "~" + name)
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, os.path.join(root, name))

    def produce(name):
        work = "." + name
        if args.never_work:
            return
        for i in range(args.changes):
            write_atomic(work, ("collecting %s step %d\n" % (name, i)).encode())
            time.sleep(args.interval)
        time.sleep(args.interval)  # settled
        if args.one_byte:
            write_atomic(name, b"x")
        else:
            write_atomic(name, content_for(name, args.size))
        try:
            os.remove(os.path.join(root, work))
        except OSError:
            pass

    def clear():
        time.sleep(args.clear_delay)
        for entry in os.listdir(root):
            path = os.path.join(root, entry)
            if os.path.isfile(path):
                os.remove(path)
        say("cleared")

    class CuttingProducer(FileProducer):
        """Hands out a file and closes the whole session after some bytes."""

        def __init__(self, fd, type_, handler):
            FileProducer.__init__(self, fd, type_)
            self.handler = handler
            self.sent = 0

        def more(self):
            if self.sent >= args.drop_after:
                self.handler.close()
                return b""
            data = FileProducer.more(self)
            self.sent += len(data)
            return data

    class Handler(FTPHandler):
        def on_file_received(self, file):
            name = os.path.basename(file)
            if name != ".command":
                return
            with open(file, "rb") as f:
                text = f.read().decode("latin-1").strip()
            say("command " + text)
            if text.startswith("get "):
                produced = produced_name(text[4:])
                if produced:
                    threading.Thread(target=produce, args=(produced,), daemon=True).start()
            elif text == "clear directory":
                threading.Thread(target=clear, daemon=True).start()

        def pre_process_command(self, line, cmd, arg):
            # The password stays out of the fixture's own log too.
            say("cmd " + ("PASS ***" if cmd == "PASS" else line))
            FTPHandler.pre_process_command(self, line, cmd, arg)

        def ftp_RETR(self, file):
            name = os.path.basename(file)
            if args.grow and produced_name_known(name):
                with open(file, "ab") as f:
                    f.write(b"+" * args.grow)
            if state["drops"] > 0 and not name.startswith(".") and produced_name_known(name):
                state["drops"] -= 1
                fd = open(file, "rb")
                self.use_sendfile = False
                self.push_dtp_data(CuttingProducer(fd, self._current_type, self), isproducer=True, file=fd,
                                   cmd="RETR")
                return file
            return FTPHandler.ftp_RETR(self, file)

    def produced_name_known(name):
        return name in PRODUCED.values() or name.startswith("report_")

    if args.odd_listing:
        from pyftpdlib.filesystems import AbstractedFS

        class DosFS(AbstractedFS):
            def format_list(self, basedir, listing, ignore_err=True):
                for basename in listing:
                    st = os.lstat(os.path.join(basedir, basename))
                    yield ("12-13-26  07:15AM %20d %s\r\n" % (st.st_size, basename)).encode()

        Handler.abstracted_fs = DosFS

    auth = DummyAuthorizer()
    auth.add_user(args.user, args.password, root, perm="elradfmwMT")
    auth.add_user("root", "", root, perm="elradfmwMT")
    Handler.authorizer = auth
    Handler.permit_foreign_addresses = False
    Handler.banner = "fixture controller ready"
    server = FTPServer(("127.0.0.1", args.port), Handler)
    server.max_cons = 64
    say("ready %d" % server.address[1])
    import logging
    logging.disable(logging.CRITICAL)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
