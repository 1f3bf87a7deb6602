#!/usr/bin/python3
# Writes the small seed files of the codec fuzz targets (run from this folder).
import os, struct, subprocess, zlib
from PIL import Image

def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

def psd(w, h, ch, depth, mode, compression, psb=False):
    out = b"8BPS" + struct.pack(">H", 2 if psb else 1) + b"\0" * 6
    out += struct.pack(">HIIHH", ch, h, w, depth, mode)
    out += struct.pack(">I", 0) + struct.pack(">I", 0)
    out += struct.pack(">Q" if psb else ">I", 4) + b"\0" * 4
    out += struct.pack(">H", compression)
    bps = depth // 8
    rows = [bytes(((x * 40 + r * 7) & 0xff) for x in range(w * bps)) for r in range(h * ch)]
    if compression == 0:
        return out + b"".join(rows)
    if compression == 1:
        packed = [bytes([len(r) - 1]) + r for r in rows]
        fmt = ">I" if psb else ">H"
        return out + b"".join(struct.pack(fmt, len(p)) for p in packed) + b"".join(packed)
    return out + zlib.compress(b"".join(rows))

put("psd/rgb_raw.psd", psd(4, 3, 3, 8, 3, 0))
put("psd/grey_alpha_rle.psb", psd(4, 3, 2, 8, 1, 1, psb=True))
put("psd/cmyk16_zip.psd", psd(4, 3, 4, 16, 4, 3))
put("psd/rgb32_zip.psd", psd(3, 2, 3, 32, 3, 2))

im = Image.new("RGB", (16, 4))
for x in range(16):
    for y in range(4):
        im.putpixel((x, y), (x * 16, y * 60, 100))
im.save("/tmp/seed.png")
os.makedirs("rgbe", exist_ok=True)
subprocess.run(["convert", "/tmp/seed.png", "rgbe/grad.hdr"], check=True)

ktx2 = b"\xabKTX 20\xbb\r\n\x1a\n" + struct.pack("<9I", 37, 1, 2, 1, 0, 0, 1, 1, 0)
ktx2 += struct.pack("<4I2Q", 0, 0, 0, 0, 0, 0) + struct.pack("<3Q", 104, 8, 8) + bytes(range(10, 90, 10))
put("ktx/rgba.ktx2", ktx2)
ktx1 = b"\xabKTX 11\xbb\r\n\x1a\n" + struct.pack("<13I", 0x04030201, 0, 1, 0, 0x83F1, 0, 4, 4, 0, 0, 1, 1, 0)
ktx1 += struct.pack("<I", 8) + bytes([0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0])
put("ktx/bc1.ktx", ktx1)

put("rle/packbits.bin", bytes([2, 1, 2, 3, 0xFE, 7, 0x80, 0]))
put("rle/zlib.bin", zlib.compress(b"abcabcabc" * 20))
