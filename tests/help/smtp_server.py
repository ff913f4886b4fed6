#!/usr/bin/python3
"""A real SMTP server for the mail tests (aiosmtpd), on a free local port.

    smtp_server.py --mode MODE --out FILE [--cert CERT --key KEY]

Prints "PORT <n>" once it listens, then serves until stdin closes. Every message it
accepts is appended to FILE as one JSON line: the envelope, the content (base64, as
received after the final dot was taken off and the dots unstuffed) and whether the
session had switched to TLS.

Modes: accept; reject-rcpt (550 to every RCPT); reject-data (554 after the data);
drop-data (the connection is cut after the data, with no reply); stall-greeting (the
connection is taken and nothing is ever said); stall-data (no reply after the data).
"""
import argparse
import asyncio
import base64
import json
import logging
import ssl
import sys

from aiosmtpd.smtp import SMTP


class Handler:
    def __init__(self, mode, out):
        self.mode = mode
        self.out = out

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "reject-rcpt":
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "stall-data":
            await asyncio.sleep(3600)
        if self.mode == "drop-data":
            server.transport.close()
            return "250 never seen"
        if self.mode == "reject-data":
            return "554 5.7.1 Message rejected"
        with open(self.out, "a") as f:
            f.write(json.dumps({
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "content": base64.b64encode(envelope.original_content).decode(),
                "tls": session.ssl is not None,
                "ehlo": session.host_name,
            }) + "\n")
        return "250 Message accepted for delivery"


async def stall(reader, writer):
    await asyncio.sleep(3600)


async def main():
    # A refused handshake or a cut connection is what some tests are about.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="accept")
    p.add_argument("--out", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    a = p.parse_args()
    loop = asyncio.get_running_loop()
    if a.mode == "stall-greeting":
        server = await asyncio.start_server(stall, "127.0.0.1", 0)
    else:
        tls = None
        if a.cert:
            tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            tls.load_cert_chain(a.cert, a.key)
        handler = Handler(a.mode, a.out)
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="tarvo-test", tls_context=tls,
                         decode_data=False, enable_SMTPUTF8=True),
            "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # Serves until the test closes our stdin (or ends).
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
