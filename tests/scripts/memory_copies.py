#!/usr/bin/env python3
"""Counts the copies of texts in another process's memory, read from outside.

  memory_copies.py PID FILE...

Each FILE holds one text (UTF-8). Its copies are counted in every writable
mapping of the process, those of a file or a shared memory segment too
(read through /proc/PID/mem, as a debugger or a core file would see them),
in every form the program holds text in: UTF-8, UTF-16 (also the entries'
stored form), Latin-1, UTF-32 and code page 932 (Japanese as RTF brings
it), each in the text's case and in its other
cases (all lower, all upper, the first letter upper: a word folded for a
look-up or capitalised at a sentence's start is a copy as much).
Prints one line per file, "<file> <total> utf8=N utf16=N latin1=N utf32=N",
the other cases counted with their form, and last "resident_kb=N" from the
process's status. The memory is read once
for all the files. Needs the right to read
the process's memory (root, for a program that makes itself undumpable).
"""
import os
import sys


# What one read takes of the process's memory.
CHUNK = 16 << 20


def ranges(pid):
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            parts = line.split()
            perms = parts[1]
            path = " ".join(parts[5:])
            if not perms.startswith("rw"):
                continue
            # The kernel's pages shared with the process hold nothing of it,
            # and a device's may not be read.
            if path in ("[vvar]", "[vvar_vclock]", "[vsyscall]") or path.startswith("/dev/") and not path.startswith("/dev/shm/"):
                continue
            start, end = (int(x, 16) for x in parts[0].split("-"))
            yield start, end


def cases(text):
    found = [text]
    for other in (text.lower(), text.upper(), text[:1].upper() + text[1:].lower()):
        if other not in found:
            found.append(other)
    return found


def forms(text):
    """Each encoding's byte patterns of the text in all its cases."""
    found = {"utf8": [], "utf16": [], "latin1": [], "utf32": [], "cp932": []}
    for cased in cases(text):
        utf8 = cased.encode("utf-8")
        found["utf8"].append(utf8)
        found["utf16"].append(cased.encode("utf-16-le"))
        found["utf32"].append(cased.encode("utf-32-le"))
        # 8-bit text: Western, and Japanese kept as RTF brought it, in its
        # code page's bytes (where they differ from UTF-8's).
        for form, codec in (("latin1", "latin-1"), ("cp932", "cp932")):
            try:
                encoded = cased.encode(codec)
            except UnicodeEncodeError:
                continue
            if encoded != utf8:
                found[form].append(encoded)
    return {form: patterns for form, patterns in found.items() if patterns}


def count(pid, patterns):
    totals = {name: 0 for name in patterns}
    longest = max(len(p) for p in patterns.values())
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
        for start, end in ranges(pid):
            at = start
            tail = b""
            while at < end:
                size = min(CHUNK, end - at)
                try:
                    mem.seek(at)
                    data = mem.read(size)
                except OSError:
                    break
                if not data:
                    break
                for name, pattern in patterns.items():
                    n = data.count(pattern)
                    # Those across the seam with the block before (the
                    # ones wholly inside its tail were counted with it).
                    if tail:
                        seam = tail + data[:len(pattern) - 1]
                        n += seam.count(pattern) - tail.count(pattern)
                    totals[name] += n
                tail = (tail + data if len(data) < longest else data)[-(longest - 1):] if longest > 1 else b""
                at += len(data)
    return totals


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pid = int(sys.argv[1])
    names = sys.argv[2:]
    # One read of the memory counts every text: the counts are of one moment.
    patterns = {}
    for name in names:
        with open(name, encoding="utf-8") as f:
            text = f.read().rstrip("\n")
        for form, cased in forms(text).items():
            for i, pattern in enumerate(cased):
                patterns[(name, form, i)] = pattern
    totals = count(pid, patterns)
    for name in names:
        found = {}
        for (of, form, _), n in totals.items():
            if of == name:
                found[form] = found.get(form, 0) + n
        print(name, sum(found.values()), " ".join(f"{k}={v}" for k, v in found.items()))
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                print(f"resident_kb={line.split()[1]}")


if __name__ == "__main__":
    main()
