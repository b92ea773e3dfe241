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
const stamp = new Date().toISOString().replace(/[:.]/g, '-');
const target = path.join(path.dirname(dbsRoot), 'DBs-backup-' + stamp);
fs.cpSync(dbsRoot, target, { recursive: true });
console.log(JSON.stringify({ ok: true, backup: target }));
