-- Main store: cached first page of the album list, read marks, favourites.
-- Rows come back in insertion order through the implicit rowid.
CREATE TABLE piclist (id TEXT, title TEXT, url TEXT, adshow TEXT);
CREATE TABLE read (picid TEXT, read TEXT DEFAULT 'NO');
-- Every album shown looks up its read mark: without an index each lookup reads the whole table.
CREATE INDEX read_picid ON read (picid);
CREATE TABLE shoucang (
  id TEXT, albumid TEXT, title TEXT, content TEXT, url TEXT, size TEXT, addtime TEXT,
  author TEXT, thumb TEXT, encoded TEXT, weburl TEXT, type TEXT, lenspostlink TEXT);
-- A favourite is looked up, marked and taken back by its id; the index also keeps counting the
-- favourites to a walk over its few pages rather than over every stored caption.
CREATE INDEX shoucang_id ON shoucang (id);
