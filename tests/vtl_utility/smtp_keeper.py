"""Message handler for Debian's aiosmtpd in the SMTP delivery tests.

Writes each message it receives as one JSON file into a folder: the name the client gave in
HELO, the envelope, and the content exactly as received (after the server's removal of
dot-stuffing), its bytes kept as Latin-1 text.

usage: python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtp_keeper.MessageKeeper FOLDER
"""
import itertools
import json
import os


class MessageKeeper:
    def __init__(self, folder):
        self.folder = folder
        self.numbers = itertools.count(1)

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error("MessageKeeper takes the folder for the messages")
        return cls(args[0])

    async def handle_DATA(self, server, session, envelope):
        record = {
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "content": envelope.original_content.decode("latin-1"),
        }
        path = os.path.join(self.folder, "message-%d.json" % next(self.numbers))
        with open(path + ".part", "w", encoding="utf-8") as out:
            json.dump(record, out)
        os.replace(path + ".part", path)
        return "250 OK"
