#!/usr/bin/env python3
"""One tree on both targets: `vizmora --json --expand` built natively and vizmora.com, the
Windows command-line host, under Wine print the same bytes for every SWF file of a
folder, line ends aside, and end with the same exit code.

Wine starts slowly, so the Windows runs go through one batch file: one Wine start for
all the files, each file still a run of its own.

usage: cross_target.py NATIVE_VIZMORA WINE_RUNNER VIZMORA_COM SWF_DIR
"""
import os
import subprocess
import sys
import tempfile


def swf_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, name) for name in names if name.endswith(".swf")]
    return sorted(found)


def native_runs(vizmora, files):
    runs = []
    for path in files:
        done = subprocess.run([vizmora, "--json", "--expand", path], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=300)
        runs.append((done.returncode, done.stdout))
    return runs


def wine_runs(runner, vizmora_exe, files):
    with tempfile.TemporaryDirectory(prefix="cross-target-") as work:
        lines = ["@echo off"]
        for index, path in enumerate(files):
            out = os.path.join(work, f"{index}.out")
            lines.append(f'"Z:{vizmora_exe}" --json --expand "Z:{path}" > "Z:{out}" 2> nul')
            lines.append(f'echo %ERRORLEVEL% > "Z:{out}.code"')
        batch = os.path.join(work, "runs.bat")
        with open(batch, "w", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([runner, "cmd", "/c", "Z:" + batch], stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, timeout=1800, check=False)
        runs = []
        for index in range(len(files)):
            out = os.path.join(work, f"{index}.out")
            try:
                with open(out, "rb") as f:
                    output = f.read()
                with open(out + ".code") as f:
                    code = int(f.read().strip())
            except (OSError, ValueError):
                output, code = b"", None
            runs.append((code, output))
        return runs


def main():
    native, runner, vizmora_exe, folder = sys.argv[1:5]
    files = swf_files(folder)
    if not files:
        print(f"no SWF files in {folder}")
        return 1
    subprocess.run([runner, "--prefix-start"], check=True, stdin=subprocess.DEVNULL)
    try:
        windows = wine_runs(runner, os.path.abspath(vizmora_exe), files)
    finally:
        subprocess.run([runner, "--prefix-stop"], stdin=subprocess.DEVNULL)
    linux = native_runs(native, files)
    differ = 0
    for path, (linux_code, linux_out), (windows_code, windows_out) in zip(files, linux, windows):
        windows_out = windows_out.replace(b"\r\n", b"\n")
        if linux_code != windows_code or linux_out != windows_out:
            differ += 1
            first = next((i for i, (a, b) in enumerate(zip(linux_out.splitlines(), windows_out.splitlines()))
                          if a != b), None)
            print(f"DIFFERS {os.path.relpath(path, folder)}: exit {linux_code} / {windows_code}, "
                  f"{len(linux_out)} / {len(windows_out)} bytes, first different line {first}")
    same = len(files) - differ
    print(f"cross-target: {same} passed, {differ} failed")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
