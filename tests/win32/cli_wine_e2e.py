#!/usr/bin/env python3
"""telvano-cli.exe under Wine against the Linux simulator, end to end.

The simulator (synth-sim, a Linux program) makes a pseudo-terminal; it is
shown to Wine as a COM port ($WINEPREFIX/dosdevices/comN -> /dev/pts/N), and
telvano-cli.exe runs under Wine on that port with the CTS converter (38400 Bd).

    cli_wine_e2e.py CASE WINE TELVANO-CLI.EXE SYNTH-SIM     (WINEPREFIX set)

CASE is one of the functions named in CASES. Each case has a COM port of its
own, so that the cases may run side by side; two of them are above COM9,
whose names Windows reaches only as \\\\.\\COMnn. None is one that Wine maps to
a serial device of the machine itself (COM1 and on, one for each /dev/ttyS*
and USB converter it finds). Exit status 0 when the case held, 1 with the
reasons otherwise.
"""
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

EXIT_DONE = 0
EXIT_LINK_LOST = 4
EXIT_DIFFERS = 9
EXIT_INTERRUPTED = 130
# Letters outside every single-byte code page: the name goes through the
# wide command line and the wide file calls, and comes back in the messages
# as UTF-8.
NON_ASCII_NAME = 'Gr\u00fc\u00dfe-\u03b1-\u97f3.syx'


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


class Simulator:
    """synth-sim as a child: its report lines, read as they come."""

    def __init__(self, path, args, folder):
        self.lines = []
        self._queue = queue.Queue()
        self.process = subprocess.Popen([path, *args], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        cwd=folder, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._queue.put(line.rstrip('\n'))
        self._queue.put(None)

    def line_starting(self, prefix, limit_s=30):
        """The first report line that starts with prefix, waiting for it."""
        for line in self.lines:
            if line.startswith(prefix):
                return line
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            try:
                line = self._queue.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            self.lines.append(line)
            if line.startswith(prefix):
                return line
        return None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def field(line, key):
    for part in line.split():
        if part.startswith(key + '='):
            return part[len(key) + 1:]
    return ''


def without_clock_and_sensing(data):
    """What a capture keeps of the line: F8 (clock) and FE (sensing) go."""
    return bytes(b for b in data if b not in (0xF8, 0xFE))


def sysex_dump(sizes):
    """Blocks of the given sizes, F0 .. F7, each with bytes of its own, under
    the non-commercial ID (7D), which carries no checksum to judge."""
    out = bytearray()
    for index, size in enumerate(sizes):
        out += bytes([0xF0, 0x7D, 0x00]) + bytes((index * 13 + i) % 0x80 for i in range(size - 4))
        out += b'\xF7'
    return bytes(out)


class Case:
    def __init__(self, wine, cli, sim_path, com):
        self.wine = wine
        self.cli = cli
        self.sim_path = sim_path
        self.com = com
        self.folder = tempfile.mkdtemp(prefix='telvano-wine-e2e-')
        self.sim = None
        self.pty = None
        self.link = os.path.join(os.environ['WINEPREFIX'], 'dosdevices', com.lower())

    def start_sim(self, args):
        self.sim = Simulator(self.sim_path, args, self.folder)
        port = self.sim.line_starting('port: ', 15)
        check(port is not None, f'the simulator gave no port: {self.sim.lines}')
        os.makedirs(os.path.dirname(self.link), exist_ok=True)
        if os.path.lexists(self.link):
            os.unlink(self.link)
        self.pty = port.split(' ', 1)[1]
        os.symlink(self.pty, self.link)

    def check_link(self):
        """The COM port must still be the simulator's pseudo-terminal: Wine's
        device manager, when it starts, makes links of its own in dosdevices."""
        check(os.path.islink(self.link) and os.readlink(self.link) == self.pty,
              f'{self.link} is no longer the simulator\'s pseudo-terminal')

    def start_cli(self, args):
        """telvano-cli.exe COMMAND -p COMn -c cts ARGS, in the case's folder."""
        self.check_link()
        command = [self.wine, self.cli, args[0], '-p', self.com, '-c', 'cts', *args[1:]]
        # Wine reads the arguments in the locale's encoding: UTF-8 here.
        environment = dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8')
        return subprocess.Popen(command, cwd=self.folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)

    def run_cli(self, args, limit_s=60):
        process = self.start_cli(args)
        out, err = process.communicate(timeout=limit_s)
        return process.returncode, out, err.decode('utf-8', 'replace')

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), 'rb') as f:
            return f.read()

    def close(self):
        if self.sim:
            self.sim.stop()
        if self.pty and os.path.islink(self.link) and os.readlink(self.link) == self.pty:
            os.unlink(self.link)
        shutil.rmtree(self.folder, ignore_errors=True)


def dump_single(case):
    """One block of 4000 bytes, real-time bytes mixed in, into a file whose
    name has letters outside the code page."""
    case.start_sim(['--blocks', '1', '--block-size', '4000', '--rate', '10x', '--clock',
                    '--sensing', '--dump-after', '0.8', '--save-sent', case.path('sent.bin')])
    status, _, err = case.run_cli(['dump', '-o', NON_ASCII_NAME])
    check(status == EXIT_DONE, f'exit status {status}\n{err}')
    check(f'File {NON_ASCII_NAME} has been saved.' in err, err)
    sent = case.sim.line_starting('sent: ')
    check(sent is not None, f'the simulator sent nothing: {case.sim.lines}')
    sent_bytes = case.read('sent.bin')
    expected = without_clock_and_sensing(sent_bytes)
    got = case.read(NON_ASCII_NAME)
    check(len(expected) == 4000, f'the simulator sent {len(expected)} SysEx bytes')
    check(len(sent_bytes) > len(expected), 'the line carried no clock bytes to drop')
    check(got == expected, f'{NON_ASCII_NAME}: {len(got)} bytes, not the {len(expected)} sent')


def dump_multi(case):
    """Four blocks with gaps, to standard output (binary: 0A stays 0A)."""
    case.start_sim(['--blocks', '4', '--block-size', '1500', '--gap-ms', '300', '--rate', '10x',
                    '--clock', '--dump-after', '0.8', '--save-sent', case.path('sent.bin')])
    status, out, err = case.run_cli(['dump', '--multi', '-o', '-'])
    check(status == EXIT_DONE, f'exit status {status}\n{err}')
    expected = without_clock_and_sensing(case.read('sent.bin'))
    check(len(expected) == 6000 and expected.count(0xF0) == 4, 'the simulator sent another dump')
    check(b'\n' in expected, 'the dump holds no 0A to be turned into 0D 0A')
    check(out == expected, f'standard output: {len(out)} bytes, not the {len(expected)} sent')


def write_compare(case):
    """A file of three blocks, with a name outside the code page, written to
    the synthesizer and compared there."""
    data = sysex_dump([1000, 2500, 40])
    with open(case.path(NON_ASCII_NAME), 'wb') as f:
        f.write(data)
    case.start_sim(['--expect', case.path(NON_ASCII_NAME), '--idle-ms', '700'])
    status, _, err = case.run_cli(['write', '--multi', NON_ASCII_NAME])
    check(status == EXIT_DONE, f'exit status {status}\n{err}')
    check(f'File {NON_ASCII_NAME} has been read.' in err, err)
    received = case.sim.line_starting('received:')
    check(received is not None, f'nothing received: {case.sim.lines}')
    check(field(received, 'bytes') == str(len(data)), received)
    check(field(received, 'blocks') == '3', received)
    compare = case.sim.line_starting('compare:')
    check(compare == 'compare: match', f'{compare}')
    check('Memory bulk loading completed.' in err, err)


def cut_dump(case, cut):
    """A dump of three 3000-byte blocks at MIDI speed, cut (by `cut`) while
    its second block is under way; telvano-cli's exit status and messages."""
    case.start_sim(['--blocks', '3', '--block-size', '3000', '--gap-ms', '100', '--rate', 'midi',
                    '--dump-after', '0.8'])
    process = case.start_cli(['dump', '--multi', '-o', 'dump.syx'])
    try:
        check(case.sim.line_starting('dump: start', 30) is not None,
              f'the dump did not start: {case.sim.lines}')
        # A block takes about a second: the second is under way.
        time.sleep(1.5)
        cut(process)
        _, err = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    err = err.decode('utf-8', 'replace')
    kept = case.read('dump.syx') if os.path.exists(case.path('dump.syx')) else b''
    check(len(kept) == 3000 and kept[0] == 0xF0 and kept[-1] == 0xF7,
          f'dump.syx: {len(kept)} bytes, not the first block whole\n{err}')
    return process.returncode, err


def lost_link(case):
    """The synthesizer's side goes away mid-dump: the complete block is kept."""
    def unplug(_):
        case.sim.process.kill()
        case.sim.process.wait()
    status, err = cut_dump(case, unplug)
    check(status == EXIT_LINK_LOST, f'exit status {status}\n{err}')
    check('Connection lost: ' in err, err)


def interrupt(case):
    """Ctrl-C mid-dump (Wine turns SIGINT into the console's Ctrl-C): the
    complete block is kept and the port released."""
    status, err = cut_dump(case, lambda process: process.send_signal(signal.SIGINT))
    check(status == EXIT_INTERRUPTED, f'exit status {status}\n{err}')
    check('Interrupted.' in err, err)
    closed = case.sim.line_starting('link: closed', 15)
    check(closed is not None, f'the port was not released: {case.sim.lines}')


def write_verify(case):
    """A synthesizer with a 16-byte input buffer and a memory: a write at full
    pace loses bytes and its check says so (status 9, the answer kept beside
    the file); paced in 16-byte chunks 80 ms apart, it is verified."""
    data = sysex_dump([60, 70, 80])
    with open(case.path('bank.syx'), 'wb') as f:
        f.write(data)
    request = 'F0 7D 00 01 F7'
    case.start_sim(['--buffer', '16', '--buffer-rate', '1000', '--answer-memory', request,
                    '--idle-ms', '5000'])
    verify = ['--verify', '--request', request, '--timeout', '5', 'bank.syx']
    status, _, err = case.run_cli(['write', '--multi', *verify])
    check(status == EXIT_DIFFERS, f'exit status {status}\n{err}')
    check('Not verified:' in err, err)
    kept = [name for name in os.listdir(case.folder) if name.startswith('bank.verify-')]
    check(len(kept) == 1, f'the answer was not kept beside the file: {os.listdir(case.folder)}')
    status, _, err = case.run_cli(['write', '--multi', '--chunk', '16', '--chunk-delay', '80',
                                   *verify])
    check(status == EXIT_DONE, f'exit status {status}\n{err}')
    check('Verified: the synthesizer holds the 3 blocks written.' in err, err)


# Each case's COM port.
CASES = {
    'dump_single': (dump_single, 'COM7'),
    'dump_multi': (dump_multi, 'COM21'),
    'write_compare': (write_compare, 'COM8'),
    'lost_link': (lost_link, 'COM22'),
    'interrupt': (interrupt, 'COM9'),
    'write_verify': (write_verify, 'COM23'),
}


def main():
    name, wine, cli, sim_path = sys.argv[1:5]
    if name not in CASES:
        print(f'no case {name}; the cases: {", ".join(CASES)}')
        return 2
    if not os.path.isfile(sim_path):
        print(f'no Linux synth-sim at "{sim_path}" (scripts/test_windows.sh builds one and '
              'passes it as TELVANO_LINUX_SYNTH_SIM)')
        return 1
    body, com = CASES[name]
    # Wine's services (its device manager among them) start with the first
    # program of a wineserver's life, and make their own links then: they
    # must be up before the case makes its link.
    subprocess.run([wine, 'cmd', '/c', 'exit'], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    case = Case(wine, cli, sim_path, com)
    try:
        body(case)
    except (Failed, subprocess.TimeoutExpired) as failure:
        print(f'{name} failed: {failure}')
        if case.sim:
            print('simulator:', *case.sim.lines, sep='\n  ')
        return 1
    finally:
        case.close()
    print(f'{name}: ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
