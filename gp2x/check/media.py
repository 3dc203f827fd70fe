#!/usr/bin/env python3
"""media.py: what the emulated handheld showed and played, against the desktop's.

    media.py picture FRAMES_RAW RGB24        the first frame with anything on it equals the
                                              capture tool's picture (raw RGB, 320x240)
    media.py sound DEVICE REFERENCE SECONDS   the first SECONDS of the device's bytes equal the
                                              desktop mixer's, within 2 a sample
    media.py volume DEVICE REFERENCE BLOCK    the level of each block of BLOCK stereo frames,
                                              against the reference at 128 (prints the levels)

Prints what it found on one line; exits 1 when the check fails.
"""
import struct
import sys

W, H = 320, 240
FRAME = W * H * 2


def widen(v, bits):  # the capture tool's PNG rule: floor(v * 255 / max)
    return v * 255 // ((1 << bits) - 1)


def picture(frames_path, rgb_path):
    data = open(frames_path, "rb").read()
    rgb = open(rgb_path, "rb").read()
    if len(rgb) != W * H * 3:
        print(f"the capture's picture holds {len(rgb)} bytes, not {W * H * 3}")
        return 1
    for i in range(len(data) // FRAME):
        frame = data[i * FRAME:(i + 1) * FRAME]
        if not any(frame):
            continue
        pixels = struct.unpack(f"<{W * H}H", frame)
        wrong = 0
        for n, p in enumerate(pixels):
            r, g, b = widen(p >> 11, 5), widen((p >> 5) & 63, 6), widen(p & 31, 5)
            if (r, g, b) != tuple(rgb[3 * n:3 * n + 3]):
                wrong += 1
        print(f"shown frame {i}, the first with a picture: {wrong} of {W * H} pixels differ from capture --at")
        return 0 if wrong == 0 else 1
    print("no frame with a picture was shown")
    return 1


def samples(path):
    data = open(path, "rb").read()
    return struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])


def sound(device_path, reference_path, seconds):
    n = int(float(seconds) * 22050) * 2
    dev, ref = samples(device_path), samples(reference_path)
    if len(dev) < n or len(ref) < n:
        print(f"too little sound: {len(dev)} samples from the device, {len(ref)} from the desktop, {n} wanted")
        return 1
    worst = max(abs(a - b) for a, b in zip(dev[:n], ref[:n]))
    rms = (sum(b * b for b in ref[:n]) / n) ** 0.5
    print(f"{n} samples: the device differs from the desktop's mixer by at most {worst} (signal rms {rms:.0f})")
    return 0 if worst <= 2 and rms > 100 else 1


def volume(device_path, reference_path, block):
    """Each block's level as the least-squares factor against the reference at 128."""
    dev, ref = samples(device_path), samples(reference_path)
    step = int(block) * 2
    levels = []
    for start in range(0, min(len(dev), len(ref)) - step + 1, step):
        d, r = dev[start:start + step], ref[start:start + step]
        energy = sum(x * x for x in r)
        if energy < step * 200 * 200:  # too quiet to tell a level
            levels.append(None)
            continue
        levels.append(128.0 * sum(x * y for x, y in zip(d, r)) / energy)
    # Each block belongs to the nearest level the pad can give, and must be close to it.
    runs, bad, worst = [], [], 0
    for i, level in enumerate(levels):
        if level is None:
            continue
        near = min(range(0, 129, 1), key=lambda v: abs(v - level))
        if abs(near - level) > 0.6:
            bad.append(f"block {i}: level {level:.2f}")
            continue
        d, r = dev[i * step:(i + 1) * step], ref[i * step:(i + 1) * step]
        worst = max(worst, max(abs(x - int(y * near / 128)) for x, y in zip(d, r)))
        if not runs or runs[-1][0] != near:
            runs.append([near, 0])
        runs[-1][1] += 1
    print("levels in order (level x blocks): " + ", ".join(f"{v} x{c}" for v, c in runs) +
          f"; every sample within {worst} of the reference scaled to its level" +
          ("; unclear: " + "; ".join(bad[:3]) if bad else ""))
    return runs, worst, bad


def main(argv):
    if len(argv) == 4 and argv[1] == "picture":
        return picture(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "sound":
        return sound(argv[2], argv[3], argv[4])
    if len(argv) >= 6 and argv[1] == "volume":
        runs, worst, bad = volume(argv[2], argv[3], argv[4])
        want = [int(v) for v in argv[5:]]
        got = [v for v, _ in runs]
        ok = got == want and worst <= 2 and not bad
        if got == want:
            base = want[0]
            print("ratios to the first level: " + ", ".join(f"{v}/{base} = {v / base:.4f}" for v in want[1:]))
        return 0 if ok else 1
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
