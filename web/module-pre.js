// Runs inside the module before main(): the data folder on IndexedDB, read back first, and the device language.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The device's preferred language, as the desktop's locale would give it ("fr-CA" reads as "fr_CA.UTF-8").
  var languages = (typeof navigator !== 'undefined' && navigator.languages) || [];
  var first = languages[0] || (typeof navigator !== 'undefined' && navigator.language) || 'en';
  ENV['LANG'] = String(first).replace('-', '_') + '.UTF-8';

  FS.mkdir('/data');
  try {
    FS.mount(IDBFS, {}, '/data');
  } catch (error) {
    err('[error] saved progress: cannot mount IndexedDB (' + error + '); progress is kept for this visit only');
    return;
  }
  addRunDependency('encore-data');
  FS.syncfs(true, function (error) {
    // A database that cannot be opened or read (private browsing, storage turned off, a damaged store) leaves an
    // empty folder: the game starts from the beginning, as with a missing file on the desktop.
    if (error) err('[error] saved progress: cannot read IndexedDB (' + error + '); starting without it');
    removeRunDependency('encore-data');
  });
});
