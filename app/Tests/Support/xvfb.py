"""An X server of a test's own: Xvfb on the first free display number."""
import os
import subprocess


def start_xvfb(width, height):
    """Starts Xvfb with one screen of width x height and returns (the
    server's process, its display name such as ":1"). The server does not
    reset when its last client leaves: a reset closes a connection that came
    in meanwhile, and a program started just as the one before it ended would
    find no display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
                               "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()
