#!/usr/bin/env python3
"""Reference sequences for Utility::CRandom, computed from the algorithm's description with explicit
32-bit wrap-around, for the tables in tests/foundation/CRandomTest.cpp. Run: python3 tools/crandom_reference.py"""

import struct

MBIG = 2147483647
MSEED = 161803398
K = 4.6566128752458e-10


def i32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


class Ref:
    def __init__(self, seed):
        t = [0] * 56
        sub = MBIG if seed == -2147483648 else abs(seed)
        mj = i32(MSEED - sub)
        t[55] = mj
        mk = 1
        for i in range(1, 55):
            ii = (21 * i) % 55
            t[ii] = mk
            mk = i32(mj - mk)
            if mk < 0:
                mk = i32(mk + MBIG)
            mj = t[ii]
        for _ in range(4):
            for i in range(1, 56):
                t[i] = i32(t[i] - t[1 + (i + 30) % 55])
                if t[i] < 0:
                    t[i] = i32(t[i] + MBIG)
        self.t, self.inext, self.inextp = t, 0, 21

    def raw(self):
        a = self.inext + 1
        if a == 56:
            a = 1
        b = self.inextp + 1
        if b == 56:
            b = 1
        v = i32(self.t[a] - self.t[b])
        if v == MBIG:
            v = MBIG - 1
        if v < 0:
            v = i32(v + MBIG)
        self.t[a] = v
        self.inext, self.inextp = a, b
        return v

    def sample(self):
        return self.raw() * K

    def range_int(self, lo, hi):
        r = hi - lo
        if r <= MBIG:
            return lo + int(self.sample() * r)  # int() truncates toward zero
        s = self.raw()
        if self.raw() % 2 == 0:
            s = -s
        d = (s + 2147483646.0) / 4294967293.0
        return i32(int(d * r) + lo)

    def range_float(self, lo, hi):
        diff = f32(f32(hi) - f32(lo))
        return f32(self.sample() * diff + f32(lo))


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def f64_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


SEEDS = [0, 1, 42, -1, -2147483648, 2147483647]

print("K bits 0x%016x; nearest 1/2147483647 bits 0x%016x" % (f64_bits(K), f64_bits(1 / 2147483647)))
print("// seed, first eight Next()")
for s in SEEDS:
    g = Ref(s)
    print("{%d, {%s}}," % (s, ", ".join(str(g.raw()) for _ in range(8))))
print("// seed, bits of the first three Sample()")
for s in SEEDS:
    g = Ref(s)
    print("{%d, {%s}}," % (s, ", ".join("0x%016xull" % f64_bits(g.sample()) for _ in range(3))))
print("// seed, five Range(-100, 100) (one raw value each)")
for s in SEEDS:
    g = Ref(s)
    print("{%d, {%s}}," % (s, ", ".join(str(g.range_int(-100, 100)) for _ in range(5))))
print("// seed, five Range(-2147483648, 2147483647) (two raw values each)")
for s in SEEDS:
    g = Ref(s)
    print("{%d, {%s}}," % (s, ", ".join(str(g.range_int(-2147483648, 2147483647)) for _ in range(5))))
print("// seed, bits of three Range(-2.5f, 7.25f)")
for s in SEEDS:
    g = Ref(s)
    print("{%d, {%s}}," % (s, ", ".join("0x%08xu" % f32_bits(g.range_float(-2.5, 7.25)) for _ in range(3))))
