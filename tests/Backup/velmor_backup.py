#!/usr/bin/python3
"""An independent reader and writer of the encrypted backup layout, written from the layout
alone (python3-nacl for Argon2id, python3-cryptography for AES-256-GCM), so the tests can check
that files move both ways.

  velmor_backup.py write OUT PASSWORD OPS MEM KIND:NAME:PATH ...
  velmor_backup.py read IN PASSWORD      prints the entries as JSON lines
"""
import base64
import hashlib
import json
import os
import struct
import sys
import unicodedata

import nacl.pwhash
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

MAGIC = b"VELMORBK"
CHUNK = 65536


def key_of(password, salt, ops, mem):
    pw = unicodedata.normalize("NFC", password).encode("utf-8")
    return nacl.pwhash.argon2id.kdf(32, pw, salt, opslimit=ops, memlimit=mem)


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def unb64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def write(out, password, ops, mem, entries):
    salt, prefix = os.urandom(16), os.urandom(8)
    key = AESGCM(key_of(password, salt, ops, mem))
    header = json.dumps({"nonce": b64url(prefix), "chunk": CHUNK, "cipher": "aes-256-gcm-stream",
                         "kdf": "argon2id", "salt": b64url(salt), "ops": ops, "mem": mem},
                        separators=(",", ":")).encode()
    plain = MAGIC + bytes([2]) + struct.pack(">I", len(header)) + header
    header_hash = hashlib.sha256(plain).digest()
    stream = b""
    for kind, name, path in entries:
        data = open(path, "rb").read()
        n = name.encode()
        stream += bytes([kind]) + struct.pack(">H", len(n)) + n + struct.pack(">Q", len(data)) + data
    stream += bytes([0]) + struct.pack(">H", 0) + struct.pack(">Q", 0)
    pieces = [stream[i:i + CHUNK] for i in range(0, len(stream), CHUNK)] or [b""]
    with open(out, "wb") as f:
        f.write(plain)
        for index, piece in enumerate(pieces):
            flag = 1 if index == len(pieces) - 1 else 0
            box = key.encrypt(prefix + struct.pack(">I", index), piece, header_hash + bytes([flag]))
            f.write(bytes([flag]) + struct.pack(">I", len(box)) + box)


def read(path, password):
    data = open(path, "rb").read()
    assert data[:8] == MAGIC and data[8] <= 2
    (length,) = struct.unpack(">I", data[9:13])
    header = json.loads(data[13:13 + length])
    header_hash = hashlib.sha256(data[:13 + length]).digest()
    key = AESGCM(key_of(password, unb64url(header["salt"]), header["ops"], header["mem"]))
    prefix = unb64url(header["nonce"])
    pos, index, stream, final = 13 + length, 0, b"", False
    while not final:
        flag = data[pos]
        (size,) = struct.unpack(">I", data[pos + 1:pos + 5])
        box = data[pos + 5:pos + 5 + size]
        stream += key.decrypt(prefix + struct.pack(">I", index), box, header_hash + bytes([flag]))
        pos, index, final = pos + 5 + size, index + 1, flag == 1
    assert pos == len(data)
    at = 0
    while True:
        kind = stream[at]
        (n,) = struct.unpack(">H", stream[at + 1:at + 3])
        name = stream[at + 3:at + 3 + n].decode()
        (size,) = struct.unpack(">Q", stream[at + 3 + n:at + 11 + n])
        content = stream[at + 11 + n:at + 11 + n + size]
        at += 11 + n + size
        if kind == 0:
            assert at == len(stream)
            return
        print(json.dumps({"kind": kind, "name": name, "size": size,
                          "sha256": hashlib.sha256(content).hexdigest()}))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        entries = []
        for spec in sys.argv[6:]:
            kind, name, path = spec.split(":", 2)
            entries.append((int(kind), name, path))
        write(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), entries)
    else:
        read(sys.argv[2], sys.argv[3])
