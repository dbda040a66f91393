# A screenshot's pixels for the real-program scripts' Python: read through
# ImageMagick as PPM.
import subprocess


def image(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of the picture at path."""
    data = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    w, h = int(fields[1]), int(fields[2])
    pix = data[pos + 1:]
    return w, h, lambda x, y: tuple(pix[3 * (y * w + x):3 * (y * w + x) + 3])
