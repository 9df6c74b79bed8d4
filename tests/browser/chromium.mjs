// Debian's Chromium (or $CHROMIUM), headless, with nothing of its own reaching the network: the
// tests answer every request the pages make themselves.
import { chromium } from 'playwright-core';

export function launchChromium() {
    return chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
            '--disable-component-update', '--no-first-run'],
    });
}
