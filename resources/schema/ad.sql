-- Ad store: daily show counters of the end-page advertisements.
CREATE TABLE ade (adid TEXT, addate TEXT, adcount INTEGER DEFAULT 0);
-- Each advertisement's counters are looked up by id, several times per advertisement and album tap.
CREATE INDEX ade_adid ON ade (adid);
