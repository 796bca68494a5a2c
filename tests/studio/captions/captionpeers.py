#!/usr/bin/python3
"""The captions' service peers on 127.0.0.1, for the tests.

Prints its port on the first line of its output, then serves until its input
closes:
  POST /asr/<mode>   an OpenAI-style transcription endpoint. "sphinx" runs
                     pocketsphinx (en-us) on the posted WAV; "say" answers the
                     query's text; "keep" answers "kept" and keeps the WAV
                     (base64, as the file part's "data"); "401", "plain",
                     "empty" and "slow" answer an error object, plain text, {}
                     and slowly.
  POST /tr/<mode>/v1/messages  a Messages API endpoint. "apertium" translates
                     the caption into Spanish (es) with apertium eng-spa and
                     marks the other codes; "error", "refusal", "prose",
                     "missing", "noobject" and "down" answer the failure cases.
  POST /yt/<mode>    caption ingestion: "ok" takes it, "fail" refuses it.
  GET /requests      the requests taken since the last call, as JSON.
"""
import base64
import json
import re
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

MODEL = '/usr/share/pocketsphinx/model/en-us'
lock = threading.Lock()
taken = []
decoder = None


def recognise(wav):
    global decoder
    from pocketsphinx import pocketsphinx as ps
    with lock:
        if decoder is None:
            c = ps.Decoder.default_config()
            c.set_string('-hmm', MODEL + '/en-us')
            c.set_string('-lm', MODEL + '/en-us.lm.bin')
            c.set_string('-dict', MODEL + '/cmudict-en-us.dict')
            c.set_string('-logfn', '/dev/null')
            decoder = ps.Decoder(c)
        decoder.start_utt()
        decoder.process_raw(wav[44:], False, True)
        decoder.end_utt()
        hyp = decoder.hyp()
        return hyp.hypstr if hyp else ''


def multipart(body, content_type):
    m = re.search(r'boundary="?([^";]+)"?', content_type or '')
    if not m:
        return []
    parts = []
    for chunk in body.split(b'--' + m.group(1).encode())[1:]:
        if chunk.startswith(b'--'):
            break
        head, _, data = chunk.strip(b'\r\n').partition(b'\r\n\r\n')
        headers = {}
        for line in head.decode('utf-8', 'replace').split('\r\n'):
            k, _, v = line.partition(':')
            headers[k.strip().lower()] = v.strip()
        name = re.search(r'name="([^"]*)"', headers.get('content-disposition', ''))
        parts.append({'name': name.group(1) if name else '', 'headers': headers, 'size': len(data),
                      'data': data})
    return parts


def apertium(text):
    out = subprocess.run(['apertium', '-u', 'eng-spa'], input=text.encode(), capture_output=True, timeout=30)
    return out.stdout.decode('utf-8', 'replace').strip()


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type='application/json'):
        data = body if isinstance(body, bytes) else (body if isinstance(body, str) else json.dumps(body)).encode()
        self.send_response(status)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == '/requests':
            with lock:
                out = list(taken)
                taken.clear()
            return self.answer(200, out)
        self.answer(404, {'error': {'message': 'no such page'}})

    def do_POST(self):
        url = urlparse(self.path)
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        record = {'path': self.path, 'headers': {k.lower(): v for k, v in self.headers.items()},
                  'body': body.decode('utf-8', 'replace') if not url.path.startswith('/asr/') else ''}
        parts = multipart(body, self.headers.get('Content-Type')) if url.path.startswith('/asr/') else []
        record['parts'] = [{'name': p['name'], 'headers': p['headers'], 'size': p['size'],
                            'text': p['data'].decode('utf-8', 'replace') if p['name'] != 'file' else ''}
                           for p in parts]
        if url.path == '/asr/keep':
            for kept, p in zip(record['parts'], parts):
                if p['name'] == 'file':
                    kept['data'] = base64.b64encode(p['data']).decode()
        with lock:
            taken.append(record)
        mode = url.path.split('/')[2] if url.path.count('/') >= 2 else ''
        if url.path.startswith('/asr/'):
            return self.recognition(mode, url, parts)
        if url.path.startswith('/tr/'):
            return self.translation(mode, body)
        if url.path.startswith('/yt/'):
            return self.answer(200, 'ok', 'text/plain') if mode == 'ok' else self.answer(403, 'no', 'text/plain')
        self.answer(404, {'error': {'message': 'no such service'}})

    def recognition(self, mode, url, parts):
        if mode == 'sphinx':
            wav = next((p['data'] for p in parts if p['name'] == 'file'), b'')
            return self.answer(200, {'text': recognise(wav)})
        if mode == 'keep':
            return self.answer(200, {'text': 'kept'})
        if mode == 'say':
            return self.answer(200, {'text': parse_qs(url.query).get('text', [''])[0]})
        if mode == '401':
            return self.answer(401, {'error': {'message': 'Incorrect API key provided'}})
        if mode == 'plain':
            return self.answer(200, '  plain words  ', 'text/plain')
        if mode == 'empty':
            return self.answer(200, {})
        if mode == 'slow':
            time.sleep(1.5)
            return self.answer(200, {'text': 'slow words'})
        self.answer(404, {'error': {'message': 'no such mode'}})

    def translation(self, mode, body):
        request = json.loads(body or b'{}')
        content = request.get('messages', [{}])[0].get('content', '')
        languages, _, caption = content.partition('\nCaption: ')
        codes = re.findall(r'\(([^()]+)\)', languages)
        result = {c: (apertium(caption) if c == 'es' else '[%s] %s' % (c, caption)) for c in codes}
        text = json.dumps(result, ensure_ascii=False)
        if mode == 'error':
            return self.answer(400, {'type': 'error', 'error': {'type': 'invalid_request_error',
                                                                'message': 'max_tokens is too large'}})
        if mode == 'refusal':
            return self.answer(200, {'type': 'message', 'stop_reason': 'refusal', 'content': []})
        if mode == 'down':
            return self.answer(503, 'upstream went away', 'text/plain')
        if mode == 'prose':
            text = 'Here are the captions:\n```json\n' + text + '\n```\nEnjoy.'
        if mode == 'missing':
            result.pop(codes[-1], None)
            text = json.dumps(result, ensure_ascii=False)
        if mode == 'noobject':
            text = 'I cannot give an object here.'
        blocks = [{'type': 'thinking', 'thinking': '{"xx": "not this"}'}]
        half = len(text) // 2
        blocks += [{'type': 'text', 'text': text[:half]}, {'type': 'text', 'text': text[half:]}]
        self.answer(200, {'type': 'message', 'role': 'assistant', 'stop_reason': 'end_turn', 'content': blocks})


def main():
    server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # the test closes it, or goes away
    server.shutdown()


if __name__ == '__main__':
    main()
