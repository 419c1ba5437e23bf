-- Ad store: daily show counters of the end-page advertisements.
CREATE TABLE ade (adid TEXT, addate TEXT, adcount INTEGER DEFAULT 0);
