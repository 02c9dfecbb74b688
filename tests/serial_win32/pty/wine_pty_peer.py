#!/usr/bin/env python3
"""The Linux side of the COM port tests under Wine.

Makes a pseudo-terminal, shows it to Wine as COM5 ($WINEPREFIX/dosdevices/com5
-> /dev/pts/N), starts the Windows test program under Wine and plays the other
end of the line: the program asks on its standard output ("SYNC <request>")
and is answered on its standard input. Everything else it writes is passed on.
The exit status is the program's.

    wine_pty_peer.py WINE TEST.exe [test arguments...]     (WINEPREFIX set)
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import threading
import time

TCGETS2 = 0x802C542A
CRTSCTS = 0o20000000000


class Line:
    def __init__(self, prefix):
        self.link = os.path.join(prefix, 'dosdevices', 'com5')
        self.master = -1
        self.slave = -1
        self.fresh()

    def fresh(self):
        """A new pseudo-terminal under COM5 (after a hang-up, say)."""
        self.close()
        self.master, self.slave = os.openpty()
        os.makedirs(os.path.dirname(self.link), exist_ok=True)
        if os.path.lexists(self.link):
            os.unlink(self.link)
        os.symlink(os.ttyname(self.slave), self.link)
        # Raw on our side too: the bytes come back as they were sent.
        attrs = termios.tcgetattr(self.master)
        attrs[0] = attrs[1] = attrs[3] = 0
        termios.tcsetattr(self.master, termios.TCSANOW, attrs)
        os.set_blocking(self.master, False)

    def close(self):
        for fd in (self.master, self.slave):
            if fd >= 0:
                os.close(fd)
        self.master = self.slave = -1

    def settings(self):
        raw = fcntl.ioctl(self.slave, TCGETS2, b'\0' * 44)
        iflag, oflag, cflag, lflag = struct.unpack('4I', raw[:16])
        ispeed, ospeed = struct.unpack('2I', raw[36:44])
        cooked = bool(lflag & (termios.ICANON | termios.ECHO | termios.ISIG)
                      or oflag & termios.OPOST
                      or iflag & (termios.IXON | termios.ICRNL | termios.ISTRIP))
        return (f'ospeed={ospeed} ispeed={ispeed} crtscts={int(bool(cflag & CRTSCTS))} '
                f'csize={(cflag & termios.CSIZE) >> 4} raw={int(not cooked)}')

    def send(self, data):
        view = memoryview(data)
        while view:
            select.select([], [self.master], [], 1.0)
            try:
                n = os.write(self.master, view)
            except BlockingIOError:
                continue
            view = view[n:]

    def read(self, count, limit_s):
        got = b''
        if self.master < 0:
            return got
        end = time.monotonic() + limit_s
        while len(got) < count and time.monotonic() < end:
            r, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if r:
                try:
                    got += os.read(self.master, count - len(got))
                except (BlockingIOError, OSError):
                    pass
        return got


def answer(line, request):
    what, *args = request.split()
    if what == 'settings':
        return line.settings()
    if what == 'send':  # send HEX
        line.send(bytes.fromhex(args[0]))
        return 'ok'
    if what == 'sendlater':  # sendlater MS HEX
        threading.Timer(int(args[0]) / 1000, line.send, [bytes.fromhex(args[1])]).start()
        return 'ok'
    if what == 'read':  # read COUNT MS: the bytes, in hex
        return line.read(int(args[0]), int(args[1]) / 1000).hex() or '-'
    if what == 'hangup':  # hangup MS [HEX]: the last bytes, MS later the line goes
        if len(args) > 1:
            line.send(bytes.fromhex(args[1]))
        time.sleep(int(args[0]) / 1000)
        line.close()
        return 'ok'
    if what == 'fresh':
        line.fresh()
        return 'ok'
    return 'unknown request'


def main():
    wine, program, *rest = sys.argv[1:]
    line = Line(os.environ['WINEPREFIX'])
    child = subprocess.Popen([wine, program, *rest], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, bufsize=0)
    for raw in child.stdout:
        text = raw.decode(errors='replace').rstrip('\r\n')
        if not text.startswith('SYNC '):
            print(text, flush=True)
            continue
        child.stdin.write((answer(line, text[5:]) + '\n').encode())
        child.stdin.flush()
    status = child.wait()
    line.close()
    # COM5 would otherwise lead to a terminal number that the system gives to
    # someone else's terminal next.
    if os.path.lexists(line.link):
        os.unlink(line.link)
    sys.exit(status)


if __name__ == '__main__':
    main()
