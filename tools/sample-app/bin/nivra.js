#!/usr/bin/env node
// A stand-in for the Nivra server: one right-to-left page on port 8787.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const PORT = 8787;
const version = require(path.join(__dirname, '..', 'package.json')).version;
const icon = path.join(__dirname, '..', 'public', 'icon.ico');

const page = `<!doctype html>
<html lang="fa" dir="rtl">
<head><meta charset="utf-8"><title>نیورا</title><link rel="icon" href="/icon.ico"></head>
<body><h1>نیورا</h1><p>نسخه ${version}</p></body>
</html>
`;

const server = http.createServer((req, res) => {
  if (req.url === '/icon.ico') {
    fs.createReadStream(icon).on('error', () => res.end()).pipe(res.writeHead(200, { 'Content-Type': 'image/x-icon' }));
    return;
  }
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end(page);
});

server.listen(PORT, '0.0.0.0', () => console.log(`nivra ${version} on port ${PORT}`));
