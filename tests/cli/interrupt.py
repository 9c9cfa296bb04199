#!/usr/bin/python3
"""Runs a conversion, stops it once its output's temporary file holds more
than a header, sends it a signal and lets it go on: prints how it ended and
the last line it wrote on stderr, as "killed by SIGINT|LINE". The input
must be long enough to be caught writing.

Usage: interrupt.py SIGNAL COMMAND... (the last argument is the folder the
output is written in)
"""

import glob
import os
import signal
import subprocess
import sys
import time


def interrupt(sig, command, folder):
    run = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    while run.poll() is None:
        if any(os.path.getsize(t) > 6144 for t in glob.glob(os.path.join(folder, '*.tmp'))):
            run.send_signal(signal.SIGSTOP)
            # Still unfinished once stopped: the signal meets it mid-write.
            caught = bool(glob.glob(os.path.join(folder, '*.tmp')))
            if caught:
                run.send_signal(sig)
            run.send_signal(signal.SIGCONT)
            err = run.communicate()[1].decode(errors='replace').splitlines()
            if not caught:
                break
            ended = 'killed by ' + signal.Signals(-run.returncode).name if run.returncode < 0 else 'exit %d' % run.returncode
            return '%s|%s' % (ended, err[-1] if err else '')
        time.sleep(0.0002)
    run.communicate()
    return 'finished before it could be caught writing'


if __name__ == '__main__':
    print(interrupt(getattr(signal, 'SIG' + sys.argv[1]), sys.argv[2:], sys.argv[-1]))
