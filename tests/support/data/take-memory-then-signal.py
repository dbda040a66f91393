# Takes memory until refused, then ends by the signal named (SIGSEGV,
# SIGKILL...), as a program that does not check what it gets does.
import os, signal, sys
b = []
try:
    while True:
        b.append(bytearray(8 << 20))
except MemoryError:
    os.kill(os.getpid(), getattr(signal, sys.argv[1]))
