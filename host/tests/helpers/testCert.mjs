// A self-signed certificate for 127.0.0.1, for HTTPS stand-ins the host trusts through LUMIVAR_CA_FILE.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

/** Makes the key and certificate in a temporary folder: {key, cert (paths), tls ({key, cert} contents
 *  for https.createServer), cleanup()}. */
export function makeTestCertificate() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lumivar-tls-'));
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  return {
    key,
    cert,
    tls: { key: readFileSync(key), cert: readFileSync(cert) },
    cleanup: () => rmSync(dir, { recursive: true, force: true }),
  };
}
