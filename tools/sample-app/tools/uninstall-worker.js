#!/usr/bin/env node
// The application's uninstall worker: before the application folder goes,
// copies the data root into a dated backup folder beside it.
// Takes the application folder; prints what it did.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const appDir = process.argv[2];
if (!appDir) {
  console.log('no application folder given');
  process.exit(2);
}
const dbsRoot = path.join(path.dirname(path.resolve(appDir)), 'DBs');
if (!fs.existsSync(dbsRoot)) {
  console.log('no data to back up');
  process.exit(0);
}
// File by file: node 22's fs.cpSync ended the process with a fail-fast
// code for a folder with Persian letters in its path (seen under Wine).
function copyTree(from, to) {
  fs.mkdirSync(to, { recursive: true });
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const source = path.join(from, entry.name);
    const target = path.join(to, entry.name);
    if (entry.isDirectory()) copyTree(source, target);
    else if (entry.isFile()) fs.copyFileSync(source, target);
  }
}
const stamp = new Date().toISOString().replace(/[:.]/g, '-');
const target = path.join(path.dirname(dbsRoot), 'DBs-backup-' + stamp);
copyTree(dbsRoot, target);
console.log(JSON.stringify({ ok: true, backup: target }));
