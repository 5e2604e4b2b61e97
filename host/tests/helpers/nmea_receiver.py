#!/usr/bin/env python3
"""A GPS receiver stand-in on a pseudo-terminal, for tests of the host's serial GPS support.

It opens a pty pair, points a symbolic link at the terminal end (the "device" the host opens), and
sends a burst of NMEA sentences (GGA, RMC, GSA, GST) on the other end every --interval milliseconds.
A pty has no line speed of its own, but it keeps the speed the host set: with --baud the stand-in reads
that setting through tcgetattr on its own end and speaks NMEA only when it matches, sending line noise
otherwise, as a receiver at another speed would appear.

Commands on standard input, one per line:
  unplug         close the pty (the host sees the device go away) and remove the link
  plug           open a new pty and point the link at it
  position LAT LON   move the receiver
  replay FILE    send the sentences of a file (lines starting with "#" are left out), then stay quiet
  quit
Every state change is reported on standard output: "plugged <tty path>", "unplugged".
"""
import argparse
import datetime
import os
import select
import sys
import termios
import time
import tty

SPEEDS = {4800: termios.B4800, 9600: termios.B9600, 19200: termios.B19200, 38400: termios.B38400,
          57600: termios.B57600, 115200: termios.B115200}


def checksum(body):
    value = 0
    for ch in body.encode('ascii'):
        value ^= ch
    return '%02X' % value


def sentence(body):
    return '$%s*%s\r\n' % (body, checksum(body))


def nmea_coordinate(value, positive, negative, width):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return '%0*d%07.4f' % (width, degrees, minutes), hemisphere


def read_epochs(path):
    """The sentences of a capture file grouped into epochs: each starts where the first sentence type of
    the file comes round again. Lines starting with "#" are notes, not sentences."""
    with open(path, 'rb') as f:
        lines = [l.rstrip(b'\r\n') + b'\r\n' for l in f if l.strip() and not l.startswith(b'#')]
    first = lines[0].split(b',')[0][-3:]
    epochs = []
    for line in lines:
        if line.split(b',')[0][-3:] == first or not epochs:
            epochs.append(b'')
        epochs[-1] += line
    return epochs


def burst(lat, lon, quality):
    now = datetime.datetime.now(datetime.timezone.utc)
    hhmmss = now.strftime('%H%M%S') + '.%02d' % (now.microsecond // 10000)
    ddmmyy = now.strftime('%d%m%y')
    la, ns = nmea_coordinate(lat, 'N', 'S', 2)
    lo, ew = nmea_coordinate(lon, 'E', 'W', 3)
    status = 'A' if quality > 0 else 'V'
    return ''.join([
        sentence('GPGGA,%s,%s,%s,%s,%s,%d,08,0.9,545.4,M,46.9,M,,' % (hhmmss, la, ns, lo, ew, quality)),
        sentence('GPRMC,%s,%s,%s,%s,%s,%s,0.5,54.7,%s,,,A' % (hhmmss, status, la, ns, lo, ew, ddmmyy)),
        sentence('GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1'),
        sentence('GPGST,%s,1.2,2.1,1.4,45.0,2.4,3.2,4.1' % hhmmss),
    ]).encode('ascii')


class Receiver:
    def __init__(self, link, baud):
        self.link = link
        self.baud = baud
        self.master = None
        self.slave = None

    def plug(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        os.chmod(os.ttyname(self.slave), 0o666)  # readers that drop root (gpsd) can open it too
        os.set_blocking(self.master, False)
        temp = self.link + '.new'
        if os.path.lexists(temp):
            os.unlink(temp)
        os.symlink(os.ttyname(self.slave), temp)
        os.replace(temp, self.link)
        print('plugged', os.ttyname(self.slave), flush=True)

    def unplug(self):
        if self.master is None:
            return
        os.close(self.master)
        os.close(self.slave)
        self.master = self.slave = None
        if os.path.lexists(self.link):
            os.unlink(self.link)
        print('unplugged', flush=True)

    def speed_matches(self):
        if self.baud is None:
            return True
        return termios.tcgetattr(self.master)[4] == SPEEDS[self.baud]

    def send(self, data):
        if self.master is None:
            return
        try:
            os.write(self.master, data)
        except (BlockingIOError, OSError):
            pass  # nobody reading: the pty buffer is full, as a receiver's words are lost on a closed port
        try:
            while os.read(self.master, 4096):
                pass
        except (BlockingIOError, OSError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--link', required=True)
    parser.add_argument('--baud', type=int, choices=sorted(SPEEDS))
    parser.add_argument('--interval', type=int, default=200, help='milliseconds between bursts')
    parser.add_argument('--lat', type=float, default=48.1173)
    parser.add_argument('--lon', type=float, default=11.516667)
    parser.add_argument('--quality', type=int, default=1)
    parser.add_argument('--quiet', action='store_true', help='send nothing until told to replay')
    parser.add_argument('--replay', help='send the epochs of this file in a loop instead of made-up ones')
    args = parser.parse_args()

    receiver = Receiver(args.link, args.baud)
    receiver.plug()
    lat, lon = args.lat, args.lon
    next_burst = time.monotonic()
    quiet = args.quiet
    epochs = read_epochs(args.replay) if args.replay else None
    epoch_index = 0
    try:
        while True:
            wait = max(0.0, next_burst - time.monotonic())
            readable, _, _ = select.select([sys.stdin], [], [], wait)
            if readable:
                line = sys.stdin.readline()
                if not line:
                    break
                words = line.split()
                if not words:
                    continue
                if words[0] == 'unplug':
                    receiver.unplug()
                elif words[0] == 'plug':
                    receiver.plug()
                elif words[0] == 'position':
                    lat, lon = float(words[1]), float(words[2])
                    print('position', lat, lon, flush=True)
                elif words[0] == 'replay':
                    with open(words[1], 'rb') as f:
                        lines = [l.rstrip(b'\r\n') + b'\r\n' for l in f if l.strip() and not l.startswith(b'#')]
                    for l in lines:
                        receiver.send(l)
                        time.sleep(0.002)
                    quiet = True
                    print('replayed', len(lines), flush=True)
                elif words[0] == 'quit':
                    break
                continue
            next_burst = time.monotonic() + args.interval / 1000
            if receiver.master is None or quiet:
                continue
            if receiver.speed_matches() and epochs:
                receiver.send(epochs[epoch_index % len(epochs)])
                epoch_index += 1
            elif receiver.speed_matches():
                receiver.send(burst(lat, lon, args.quality))
            else:
                receiver.send(b'\xf8\x80\x1e\xfe\x00\x86x\xe0\r\n\x98\x9f\xe6\x06')
    finally:
        receiver.unplug()


if __name__ == '__main__':
    main()
