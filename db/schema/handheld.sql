-- Handheld database (mobile web application): the tables the web
-- application creates. FECHAR, CONFIG, PROMOCAO and GERAID are made by the
-- schema upgrade at start-up.
CREATE TABLE MESA (
  ID INTEGER NOT NULL,
  MESA VARCHAR(10),
  COZINHA VARCHAR(1),
  IMP INTEGER,
  VEND INTEGER,
  NOMEP VARCHAR(35),
  QUANT NUMERIC(18,3),
  CODIGO VARCHAR(30),
  VALOR NUMERIC(18,2),
  TEXTO VARCHAR(39)
);

CREATE TABLE COMPLEMENTO (
  IDMESA INTEGER,
  COMPLEMENTO VARCHAR(60)
);
