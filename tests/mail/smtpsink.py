#!/usr/bin/python3
# A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1 at the given
# port. Every message it accepts is written to the given folder as NNN.eml
# (the bytes as received, after the end-of-data line) beside NNN.rcpt (the
# envelope). Prints READY once it listens; ends when its standard input closes.
# An optional third argument, in seconds, makes it a slow server: it answers
# the end of each message that much later.
import asyncio
import os
import sys

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, folder, delay):
        self.folder = folder
        self.delay = delay
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if self.delay > 0:
            await asyncio.sleep(self.delay)
        base = os.path.join(self.folder, "%03d" % self.count)
        self.count += 1
        with open(base + ".rcpt.tmp", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".rcpt.tmp", base + ".rcpt")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 OK"


def main():
    port = int(sys.argv[1])
    # The controller waits for its own server thread; the test, not a fixed
    # five seconds that a loaded machine crosses, bounds how long.
    controller = Controller(Sink(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0), hostname="127.0.0.1", port=port, ready_timeout=240)
    controller.start()
    print("READY", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
