#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/audio/*.wav (mono, 16-bit, 22050 Hz).

Standard library only: sines, noise, plucked strings, envelopes and simple filters, from fixed seeds,
so the files come out the same on every run. Usage: tools/make-sounds.py [OUTPUT_DIR]
(default: assets/audio beside this script's folder). docs/sound.md lists what each sound is for.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(dst, src, at=0.0, gain=1.0):
    """Adds src into dst from `at` seconds, growing dst as needed."""
    start = int(at * RATE)
    if len(dst) < start + len(src):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def env_ad(n, attack, decay_rate):
    """Linear attack over `attack` seconds, then exponential decay (per second)."""
    a = max(1, int(attack * RATE))
    return [i / a if i < a else math.exp(-decay_rate * (i - a) / RATE) for i in range(n)]


def fade_out(samples, seconds):
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[len(samples) - n + i] *= 1 - (i + 1) / n
    return samples


def tone(freq, seconds, attack=0.003, decay=8.0, partials=((1, 1.0),), glide=0.0, vibrato=(0, 0)):
    """A decaying tone; freq glides by `glide` octaves over its length; partials are (ratio, gain)."""
    n = int(seconds * RATE)
    env = env_ad(n, attack, decay)
    out = []
    phase = [0.0] * len(partials)
    vib_rate, vib_depth = vibrato
    for i in range(n):
        t = i / RATE
        f = freq * 2 ** (glide * t / seconds) * (1 + vib_depth * math.sin(TAU * vib_rate * t))
        v = 0.0
        for k, (ratio, gain) in enumerate(partials):
            phase[k] += TAU * f * ratio / RATE
            v += gain * math.sin(phase[k])
        out.append(v * env[i])
    return out


def noise(seconds, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff may be a function of the sample index."""
    out, y = [], 0.0
    for i, x in enumerate(samples):
        c = cutoff(i) if callable(cutoff) else cutoff
        a = 1 - math.exp(-TAU * c / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def pluck(freq, seconds, seed, brightness=0.5, decay=0.996):
    """Karplus-Strong plucked string."""
    rnd = random.Random(seed)
    period = max(2, int(RATE / freq))
    buf = lowpass([rnd.uniform(-1, 1) for _ in range(period)], brightness * RATE / 4)
    out = []
    for i in range(int(seconds * RATE)):
        k = i % period
        v = buf[k]
        buf[k] = decay * 0.5 * (v + buf[(k + 1) % period])
        out.append(v)
    return out


def normalise(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def write(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples))
    return path


def note(name):
    """'A4' -> Hz."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]] + (1 if "#" in name else 0) + 12 * (int(name[-1]) - 4)
    return 440.0 * 2 ** (semis / 12)


# Effects peak at -3 dBFS; the music at -14 dBFS, and the game plays it quieter still.
FX = 10 ** (-3 / 20)
MUSIC = 10 ** (-14 / 20)


def launch():
    # The rope's twang: a low plucked string bending up a little, with a soft thump under it.
    s = pluck(110, 0.45, seed=1, brightness=0.7, decay=0.997)
    s = [v * (1 + 0.6 * math.exp(-i / (0.02 * RATE))) for i, v in enumerate(s)]
    mix(s, tone(70, 0.12, attack=0.002, decay=30, glide=0.6), gain=0.6)
    return normalise(fade_out(s, 0.05), FX)


def catch():
    # The rope taking the ball: a muffled bump and a short low twang.
    s = lowpass(pluck(82, 0.3, seed=2, brightness=0.4, decay=0.994), 900)
    mix(s, tone(60, 0.15, attack=0.004, decay=25), gain=0.8)
    return normalise(fade_out(s, 0.04), FX)


def wall_bounce():
    # A knock on a hard panel: a low body and a filtered click.
    body = tone(180, 0.16, attack=0.001, decay=35, partials=((1, 1.0), (2.7, 0.35)))
    click = lowpass(noise(0.03, seed=3), 2500)
    click = [v * math.exp(-i / (0.004 * RATE)) for i, v in enumerate(click)]
    return normalise(fade_out(mix(body, click, gain=0.8), 0.02), FX)


def cube_bounce():
    # A hollow wooden block.
    s = tone(520, 0.16, attack=0.001, decay=40, partials=((1, 1.0), (2.4, 0.5), (4.1, 0.2)))
    return normalise(fade_out(s, 0.02), FX)


def spring():
    # Boing: a tone that bends up and wobbles as it dies away.
    s = tone(190, 0.55, attack=0.004, decay=6, partials=((1, 1.0), (2, 0.3), (3, 0.1)), glide=1.0,
             vibrato=(14, 0.06))
    return normalise(fade_out(s, 0.06), FX)


def coin():
    # A rising two-note chime with bell partials.
    s = tone(note("E6"), 0.12, attack=0.002, decay=18, partials=((1, 1.0), (2.76, 0.25), (5.4, 0.08)))
    mix(s, tone(note("B6"), 0.3, attack=0.002, decay=11, partials=((1, 1.0), (2.76, 0.25), (5.4, 0.08))), at=0.06)
    return normalise(fade_out(s, 0.04), FX)


def bumper():
    # A bright, short "pok" for pins, rings and stars.
    s = tone(880, 0.18, attack=0.001, decay=28, partials=((1, 1.0), (1.5, 0.4), (2, 0.3)), glide=-0.15)
    return normalise(fade_out(s, 0.02), FX)


def saw_break():
    # Metal biting the ball, then the pieces scattering.
    grind = highpass(noise(0.5, seed=4), 1200)
    grind = [v * math.exp(-i / (0.12 * RATE)) * (0.6 + 0.4 * math.sin(TAU * 60 * i / RATE)) for i, v in enumerate(grind)]
    ring = tone(1650, 0.5, attack=0.001, decay=9, partials=((1, 1.0), (1.41, 0.6), (2.3, 0.3)))
    crack = lowpass(noise(0.08, seed=5), 3000)
    crack = [v * math.exp(-i / (0.015 * RATE)) for i, v in enumerate(crack)]
    s = mix(mix(grind, ring, gain=0.35), crack, gain=1.2)
    return normalise(fade_out(s, 0.08), FX)


def goal():
    # The net's swish (noise swept up through a low-pass), then a short major fanfare.
    n = int(0.28 * RATE)
    swish = lowpass(noise(0.28, seed=6), lambda i: 600 + 5000 * i / n)
    swish = [v * math.sin(math.pi * i / n) for i, v in enumerate(swish)]
    s = normalise(swish, 0.6)
    brass = ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15))
    for k, (name, length) in enumerate((("C5", 0.14), ("E5", 0.14), ("G5", 0.14), ("C6", 0.55))):
        mix(s, tone(note(name), length, attack=0.01, decay=4 if k == 3 else 9, partials=brass), at=0.22 + 0.11 * k, gain=0.5)
    return normalise(fade_out(s, 0.15), FX)


def fail():
    # Three falling notes, the last one sagging.
    s = []
    soft = ((1, 1.0), (2, 0.25), (3, 0.1))
    for k, (name, length, glide) in enumerate((("G4", 0.2, 0), ("E4", 0.2, 0), ("C4", 0.5, -0.25))):
        mix(s, tone(note(name), length, attack=0.01, decay=3, partials=soft, glide=glide, vibrato=(6, 0.01)), at=0.18 * k)
    return normalise(fade_out(s, 0.12), FX)


def click():
    # A button's click: a tiny high tick.
    s = tone(2200, 0.05, attack=0.0005, decay=120, partials=((1, 1.0), (1.9, 0.3)))
    mix(s, [v * math.exp(-i / (0.002 * RATE)) for i, v in enumerate(noise(0.01, seed=7))], gain=0.4)
    return normalise(fade_out(s, 0.01), FX)


def tick():
    # One step of the reward counter: a short soft blip.
    s = tone(1568, 0.045, attack=0.001, decay=90, partials=((1, 1.0), (2, 0.2)))
    return normalise(fade_out(s, 0.01), 10 ** (-6 / 20))


def unlock():
    # A reward opening: a quick rising sparkle over a warm chord.
    s = silence(0.05)
    bell = ((1, 1.0), (2.76, 0.2), (5.4, 0.06))
    for k, name in enumerate(("C6", "E6", "G6", "C7", "E7")):
        mix(s, tone(note(name), 0.5, attack=0.002, decay=7, partials=bell), at=0.06 * k, gain=0.5)
    for name in ("C5", "E5", "G5"):
        mix(s, tone(note(name), 0.9, attack=0.05, decay=3, partials=((1, 1.0), (2, 0.2))), at=0.25, gain=0.25)
    return normalise(fade_out(s, 0.2), FX)


def music():
    # A calm loop of four bars (Cmaj7, Am7, Fmaj7, G6) at 112 beats a minute: a soft pad and a plucked
    # arpeggio. Tails past the end wrap round to the start, so the loop has no seam.
    beat = 60 / 112
    bar = 4 * beat
    length = int(4 * bar * RATE)
    loop = [0.0] * length
    chords = (("C3", "E4", "G4", "B4"), ("A2", "C4", "E4", "G4"), ("F2", "A3", "C4", "E4"), ("G2", "B3", "D4", "E4"))
    arp = (1, 2, 3, 2, 1, 3, 2, 3)

    def add(samples, at):
        start = int(at * RATE)
        for i, v in enumerate(samples):
            loop[(start + i) % length] += v

    for b, chord in enumerate(chords):
        t0 = b * bar
        for k, name in enumerate(chord):
            pad = tone(note(name), bar + 0.6, attack=0.6, decay=0.9, partials=((1, 1.0), (2, 0.12)))
            add([v * (0.5 if k == 0 else 0.22) for v in pad], t0)
        for step, idx in enumerate(arp):
            add(tone(note(chord[idx]) * 2, 0.9, attack=0.004, decay=5, partials=((1, 1.0), (3, 0.05))),
                t0 + step * beat / 2)
        add([v * 0.6 for v in pluck(note(chord[0]), 1.2, seed=10 + b, brightness=0.3, decay=0.995)], t0)
    return normalise(lowpass(loop, 3500), MUSIC)


SOUNDS = {
    "Launch": launch,
    "Catch": catch,
    "WallBounce": wall_bounce,
    "CubeBounce": cube_bounce,
    "Spring": spring,
    "Coin": coin,
    "Bumper": bumper,
    "SawBreak": saw_break,
    "Goal": goal,
    "Fail": fail,
    "Click": click,
    "Tick": tick,
    "Unlock": unlock,
    "Music": music,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "audio")
    os.makedirs(folder, exist_ok=True)
    for name, make in SOUNDS.items():
        samples = make()
        path = write(folder, name, samples)
        print(f"{os.path.relpath(path)}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
