/* The dictionary: groups of expressions (topics), and expressions with one
   row per language. Rows of one expression in different languages share its
   id. Text is UTF8; the server binds and reads it as UTF-8 bytes.
   gid is not declared as a reference: 0 is a valid group number even when no
   such group row exists. */
create table groups (
  id integer not null,
  groupname varchar(100) character set UTF8,
  constraint pk_groups primary key (id)
);

create table expressions (
  id integer not null,
  gid integer not null,
  lang varchar(2) character set UTF8 not null,
  expression varchar(250) character set UTF8,
  constraint pk_expressions primary key (id, lang)
);

create generator gen_groups_id;
create generator gen_expressions_id;
commit;
