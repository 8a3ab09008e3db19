#!/usr/bin/env python3
"""Encrypted PDF files made by qpdf from one hand-made plain file, and security.txt with what qpdf
says about each: the Encrypt entries, the first ID string, the file key (--show-encryption-key),
and the bytes of a stream, a metadata stream and a string as stored and as `qpdf --decrypt`
gives them. Run in this folder; needs qpdf (Debian 12: 11.3)."""

import json
import re
import subprocess

CASES = [
    ("rc4-40", ["--allow-weak-crypto", "--encrypt", "", "o", "40", "--"]),
    ("rc4-128", ["--allow-weak-crypto", "--encrypt", "", "o", "128", "--use-aes=n", "--"]),
    ("aes-128", ["--encrypt", "", "o", "128", "--use-aes=y", "--"]),
    ("aes-128-cleartext", ["--encrypt", "", "o", "128", "--use-aes=y", "--cleartext-metadata", "--"]),
    ("aes-128-objstm", ["--encrypt", "", "o", "128", "--use-aes=y", "--", "--object-streams=generate"]),
    ("rc4-128-user", ["--allow-weak-crypto", "--encrypt", "user", "o", "128", "--use-aes=n", "--"]),
    ("aes-256", ["--encrypt", "", "o", "256", "--"]),
]


def plain_pdf():
    content = b"BT /F1 12 Tf 20 100 Td (Hello, encrypted world) Tj ET\n" * 3
    meta = (b"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
            b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/><?xpacket end='w'?>")
    bodies = [
        b"<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Metadata /Subtype /XML /Length %d >>\nstream\n" % len(meta) + meta + b"\nendstream",
        b"<< /Title (Secret title \\(one\\)) /Producer (Hand) /Keywords [(a) (bc)] >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(bodies, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 6 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(bodies) + 1, xref)
    return bytes(out)


def qpdf(*args):
    return subprocess.run(["qpdf", *args], check=True, capture_output=True).stdout


def objects(path, password):
    return json.loads(qpdf("--json", "--password=" + password, path))["qpdf"][1]


def number(ref):
    return int(ref.split()[0])


def offsets(path):
    table = {}
    for line in qpdf("--show-xref", path).decode().splitlines():
        m = re.match(r"(\d+)/(\d+): uncompressed; offset = (\d+)", line)
        if m:
            table[int(m.group(1))] = int(m.group(3))
    return table


def stream_bytes(data, offset, length):
    start = data.index(b"stream", offset) + 6
    start += 2 if data[start:start + 2] == b"\r\n" else 1
    return data[start:start + length]


def string_token(data, offset, key):
    """The bytes of the string after /key in the object at offset."""
    at = data.index(b"/" + key, offset) + len(key) + 1
    while data[at:at + 1] in b" \r\n\t":
        at += 1
    if data[at:at + 1] == b"<":
        end = data.index(b">", at)
        return bytes.fromhex(re.sub(rb"\s", b"", data[at + 1:end]).decode())
    assert data[at:at + 1] == b"("
    out = bytearray()
    depth = 0
    at += 1
    escapes = {b"n": 10, b"r": 13, b"t": 9, b"b": 8, b"f": 12}
    while True:
        c = data[at:at + 1]
        if c == b"\\":
            d = data[at + 1:at + 2]
            if d in escapes:
                out.append(escapes[d]); at += 2
            elif d in b"01234567":
                m = re.match(rb"[0-7]{1,3}", data[at + 1:at + 4])
                out.append(int(m.group(0), 8) & 255); at += 1 + len(m.group(0))
            elif d == b"\r":
                at += 3 if data[at + 2:at + 3] == b"\n" else 2
            elif d == b"\n":
                at += 2
            else:
                out += d; at += 2
            continue
        if c == b"(":
            depth += 1
        elif c == b")":
            if depth == 0:
                return bytes(out)
            depth -= 1
        out += c
        at += 1


def main():
    with open("plain.pdf", "wb") as f:
        f.write(plain_pdf())
    lines = []
    for name, options in CASES:
        path = name + ".pdf"
        subprocess.run(["qpdf", *options, "--compress-streams=n", "plain.pdf", path], check=True)
        password = "user" if name.endswith("-user") else ""
        objs = objects(path, password)
        trailer = objs["trailer"]["value"]
        encrypt = objs["obj:" + trailer["/Encrypt"]]["value"]
        lines.append("case " + name)
        for key in ("V", "R", "Length", "P"):
            if "/" + key in encrypt:
                lines.append("int %s %d" % (key, encrypt["/" + key]))
        for key in ("O", "U"):
            lines.append("string %s %s" % (key, encrypt["/" + key][2:]))
        if "/EncryptMetadata" in encrypt:
            lines.append("bool EncryptMetadata %d" % encrypt["/EncryptMetadata"])
        for key in ("StmF", "StrF"):
            if "/" + key in encrypt:
                lines.append("name %s %s" % (key, encrypt["/" + key][1:]))
        for cf, entries in encrypt.get("/CF", {}).items():
            lines.append("filter %s %s" % (cf[1:], entries["/CFM"][1:]))
        lines.append("id " + trailer["/ID"][0][2:])
        lines.append("encryptobject %d" % number(trailer["/Encrypt"]))
        shown = qpdf("--show-encryption-key", "--show-encryption", "--password=" + password,
                     path).decode()
        key = re.search(r"Encryption key = ([0-9a-f]*)", shown)
        # Opens with the empty password, and by a handler of RC4 and AES-128 only.
        authenticated = password == "" and name != "aes-256"
        lines.append("authenticated %d" % authenticated)
        if authenticated:
            lines.append("key " + key.group(1))
        if not authenticated or name.endswith("objstm"):
            lines.append("end")
            continue
        subprocess.run(["qpdf", "--decrypt", "--compress-streams=n", path, "decrypted.tmp"],
                       check=True)
        raw = open(path, "rb").read()
        plain = open("decrypted.tmp", "rb").read()
        places = (offsets(path), offsets("decrypted.tmp"))
        for kind, ref, get in (
                ("stream", objs["obj:" + objs["obj:" + trailer["/Root"]]["value"]["/Pages"]]
                 ["value"]["/Kids"][0], "/Contents"),
                ("metadata", trailer["/Root"], "/Metadata"),
                ("string", trailer["/Info"], "/Title")):
            if kind == "string":
                n = number(ref)
                stored = string_token(raw, places[0][n], b"Title")
                clear = string_token(plain, places[1][n], b"Title")
            else:
                n = number(objs["obj:" + ref]["value"][get])
                length = objs["obj:%d 0 R" % n]["stream"]["dict"]["/Length"]
                stored = stream_bytes(raw, places[0][n], length)
                clear = qpdf("--show-object=%d" % n, "--raw-stream-data", "decrypted.tmp")
            lines.append("object %s %d 0 %s %s" % (kind, n, stored.hex(), clear.hex()))
        lines.append("end")
    subprocess.run(["rm", "-f", "decrypted.tmp"], check=True)
    with open("security.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


main()
