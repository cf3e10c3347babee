"""The parts of scripts/package.sh that shell tools do badly.

  release.py zip TARGET STAGE EPOCH
      packs kelvora.exe, KelvoraReadme.html and LICENSE of STAGE into the zip TARGET, the same
      bytes for the same files on every machine
  release.py check-signed PUBLISHED REFERENCE VERSION EPOCH NSIS_SCRIPT WORK
      compares the published release files in PUBLISHED with the unsigned ones of the same
      commit in REFERENCE (its stage/ and uninstall.exe too); prints a line per file and then
      "signed release: N of N artefacts match the reproducible build", or names those that do
      not; exit code 1 then

What an Authenticode signature changes in a PE file, found by signing, removing the signature
again (osslsigncode remove-signature) and comparing:
  - the certificate table, appended at the end, and its entry in the data directory: removing
    the signature takes both away;
  - the PE checksum, which signing fills in and removing the signature computes again: the same
    as the unsigned file's where the linker wrote a right one (kelvora.exe), not where it left 0
    (NSIS's installer and uninstaller);
  - up to 7 zero bytes that align the certificate table to 8 bytes, after a file whose size is
    not a multiple of 8 (the uninstaller): removing the signature leaves them.
So a file matches its unsigned original when, its signature removed, it equals the original
but for those two, and only where the original has no checksum or is not aligned.
"""

import io
import lzma
import os
import pathlib
import struct
import subprocess
import sys
import time
import zipfile

ZIP_ENTRIES = ("kelvora.exe", "KelvoraReadme.html", "LICENSE")


def make_zip(target, stage, epoch):
    # Entries in a fixed order with the commit's time in UTC, no extra fields, the same
    # attributes on every machine.
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot store times before 1980
    with zipfile.ZipFile(target, "w") as archive:
        for name in ZIP_ENTRIES:
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 0  # MS-DOS: attributes below, not Unix permissions
            entry.external_attr = 0x20  # "archive", as Windows itself writes
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, stage[name], compresslevel=9)


def pe_header(image):
    """Offsets of the PE checksum and of the certificate table's data directory entry."""
    if image[:2] != b"MZ" or len(image) < 0x40:
        return None
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        return None
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    return optional + 64, directories + 4 * 8


def signed(image):
    header = pe_header(image)
    return header is not None and struct.unpack_from("<II", image, header[1]) != (0, 0)


class Release:
    def __init__(self, work):
        self.work = pathlib.Path(work)
        self.count = 0

    def scratch(self, name, data=None):
        self.count += 1
        path = self.work / f"{self.count}-{name}"
        if data is not None:
            path.write_bytes(data)
        return path

    def unsigned(self, image):
        """The image without its signature, as osslsigncode removes it; None if it cannot."""
        if not signed(image):
            return image
        source = self.scratch("signed.exe", image)
        target = self.scratch("unsigned.exe")
        result = subprocess.run(
            ["osslsigncode", "remove-signature", "-in", str(source), "-out", str(target)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return target.read_bytes() if result.returncode == 0 else None

    @staticmethod
    def same_unsigned(stripped, original):
        """True when stripped, a file whose signature was removed, is original as it was before
        it was signed: a checksum only where original has none, and the alignment padding."""
        stripped = bytearray(stripped)
        header = pe_header(original)
        if header is not None and original[header[0]:header[0] + 4] == bytes(4):
            stripped[header[0]:header[0] + 4] = bytes(4)
        padding = len(stripped) - len(original)
        if 0 < padding < 8 and len(stripped) % 8 == 0 and not any(stripped[len(original):]):
            del stripped[len(original):]
        return stripped == original

    def same_program(self, image, original):
        """True when image is original, or original signed."""
        stripped = self.unsigned(image)
        return stripped is not None and self.same_unsigned(stripped, original)


def nsis_blocks(installer):
    """The blocks of a solid LZMA NSIS installer's data: its header, then one per packed file."""
    for offset in range(0, len(installer), 512):
        if installer[offset + 4:offset + 20] == b"\xef\xbe\xad\xdeNullsoftInst":
            break
    else:
        return None
    length = struct.unpack_from("<I", installer, offset + 24)[0]
    packed = installer[offset + 28:offset + length]
    if len(packed) < 5:
        return None
    properties, dictionary = packed[0], struct.unpack_from("<I", packed, 1)[0]
    decoder = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[{
        "id": lzma.FILTER_LZMA1, "dict_size": dictionary, "lc": properties % 9,
        "lp": properties // 9 % 5, "pb": properties // 45}])
    try:
        data = decoder.decompress(packed[5:])
    except lzma.LZMAError:
        return None
    blocks, position = [], 0
    while position + 4 <= len(data):
        size = struct.unpack_from("<I", data, position)[0] & 0x7FFFFFFF
        blocks.append(data[position + 4:position + 4 + size])
        position += 4 + size
    return blocks


def check_signed(published, reference, version, epoch, nsis_script, work):
    published, reference = pathlib.Path(published), pathlib.Path(reference)
    release = Release(work)
    program = (reference / "kelvora.exe").read_bytes()
    stage = {name: (reference / "stage" / name).read_bytes() for name in ZIP_ENTRIES}
    uninstaller = (reference / "uninstall.exe").read_bytes()

    def check_program(image):
        return None if release.same_program(image, program) else "not this commit's kelvora.exe"

    def check_zip(data):
        try:
            with zipfile.ZipFile(io.BytesIO(data)) as archive:
                if tuple(archive.namelist()) != ZIP_ENTRIES:
                    return "other entries than " + ", ".join(ZIP_ENTRIES)
                files = {name: archive.read(name) for name in ZIP_ENTRIES}
        except zipfile.BadZipFile:
            return "not a zip"
        if not release.same_program(files["kelvora.exe"], program):
            return "its kelvora.exe is not this commit's"
        for name in ZIP_ENTRIES[1:]:
            if files[name] != stage[name]:
                return f"its {name} is not this commit's"
        # The same files packed as this commit packs them: the zip's own bytes, too.
        repacked = release.scratch("repacked.zip")
        make_zip(repacked, files, epoch)
        return None if repacked.read_bytes() == data else "not packed as this commit packs it"

    def check_installer(data):
        if data == (reference / f"kelvora-{version}-setup.exe").read_bytes():
            return None  # unsigned, as built
        stripped = release.unsigned(data)
        blocks = nsis_blocks(stripped) if stripped is not None else None
        if blocks is None:
            return "not an installer this commit makes"
        # A signed installer packs the signed kelvora.exe and the whole signed uninstaller.
        packed_program = next((b for b in blocks if release.same_program(b, program)), None)
        if packed_program is None:
            return "it holds no kelvora.exe of this commit"
        packed_uninstaller = next(
            (b for b in blocks if release.same_program(b, uninstaller)), None)
        if packed_uninstaller is None:
            return "it holds no uninstaller of this commit"
        # The installer this commit makes of exactly those two files: the rest, the script and
        # NSIS's own code included, must then be byte for byte the same.
        folder = release.scratch("stage")
        folder.mkdir()
        for name in ZIP_ENTRIES:
            path = folder / name
            path.write_bytes(packed_program if name == "kelvora.exe" else stage[name])
            path.chmod(0o644)
            os.utime(path, (epoch, epoch))
        signed_uninstaller = release.scratch("uninstall.exe", packed_uninstaller)
        rebuilt = release.scratch("setup.exe")
        result = subprocess.run(
            ["makensis", "-V1", f"-DVERSION={version}", f"-DSTAGE={folder}",
             f"-DOUTFILE={rebuilt}", f"-DPACK_UNINSTALLER={signed_uninstaller}", nsis_script],
            stdout=subprocess.DEVNULL)
        if result.returncode != 0:
            return "makensis failed to make it again"
        if not release.same_unsigned(stripped, rebuilt.read_bytes()):
            return "not the installer this commit makes of them"
        return None

    checks = {
        "kelvora.exe": check_program,
        f"kelvora-{version}-win64.zip": check_zip,
        f"kelvora-{version}-setup.exe": check_installer,
    }
    differ = []
    for name, check in checks.items():
        path = published / name
        problem = check(path.read_bytes()) if path.is_file() else "missing"
        print(f"{name}: " + ("matches" if problem is None else f"DIFFERS: {problem}"))
        if problem is not None:
            differ.append(name)
    matching = len(checks) - len(differ)
    line = f"signed release: {matching} of {len(checks)} artefacts match the reproducible build"
    print(line + (f"; differ: {' '.join(differ)}" if differ else ""))
    return 1 if differ else 0


def main(arguments):
    if len(arguments) == 4 and arguments[0] == "zip":
        stage = pathlib.Path(arguments[2])
        make_zip(arguments[1], {name: (stage / name).read_bytes() for name in ZIP_ENTRIES},
                 int(arguments[3]))
        return 0
    if len(arguments) == 7 and arguments[0] == "check-signed":
        published, reference, version, epoch, nsis_script, work = arguments[1:]
        return check_signed(published, reference, version, int(epoch), nsis_script, work)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
