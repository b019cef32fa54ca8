#include "archive/Schema.h"

namespace korven::archive {
namespace {

// Version 1. A message is one row, its parts beside it; the text index
// is FTS5 with trigrams, which matches inside words and needs no word
// breaks (Chinese has none). concat_ref is NULL for a single message or
// a long one whose reference is not known (from a backup). The writer indexes new and changed texts once
// a batch is in: a trigger per row would make FTS5 flush at every
// statement, four times slower. Times are kept as the card writes them,
// "yy-MM-dd hh:mm:ss", which sort as text.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE messages(
  id INTEGER PRIMARY KEY,
  direction INTEGER NOT NULL,
  state INTEGER NOT NULL,
  number TEXT NOT NULL,
  number_tail TEXT NOT NULL,
  timestamp TEXT NOT NULL,
  body TEXT NOT NULL,
  concat_ref INTEGER,
  part_count INTEGER NOT NULL,
  sent_here INTEGER NOT NULL,
  seen_in INTEGER NOT NULL,
  archived_at INTEGER NOT NULL
);
CREATE INDEX messages_by_identity ON messages(number_tail, timestamp);
CREATE INDEX messages_by_concat ON messages(number_tail, concat_ref, part_count) WHERE concat_ref IS NOT NULL;
CREATE INDEX messages_by_time ON messages(timestamp);
CREATE TABLE parts(
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL,
  text TEXT NOT NULL,
  timestamp TEXT NOT NULL,
  sent_ref INTEGER NOT NULL,
  delivery INTEGER NOT NULL,
  PRIMARY KEY(message_id, sequence)
) WITHOUT ROWID;
CREATE INDEX parts_by_sent_ref ON parts(sent_ref) WHERE sent_ref >= 0;
CREATE TABLE status_reports(
  id INTEGER PRIMARY KEY,
  recipient TEXT NOT NULL,
  discharge TEXT NOT NULL,
  status TEXT NOT NULL,
  reference INTEGER NOT NULL,
  UNIQUE(recipient, discharge, status, reference)
);
CREATE VIRTUAL TABLE message_text USING fts5(body, content='messages', content_rowid='id', tokenize='trigram');
CREATE TRIGGER messages_text_delete AFTER DELETE ON messages BEGIN
  INSERT INTO message_text(message_text, rowid, body) VALUES ('delete', old.id, old.body);
END;
)sql";

constexpr std::string_view kMigrations[] = {kVersion1};

}  // namespace

std::span<const std::string_view> migrations() { return kMigrations; }

}  // namespace korven::archive
