// Headless stand-in for the parts of System.Drawing (GDI+) that the suite's
// PowerShell scripts use: Font, FontFamily, FontStyle, PrivateFontCollection,
// ContentAlignment, Image/Bitmap and Icon. Color, Point, Size, Rectangle and
// friends come from the runtime's own System.Drawing.Primitives.
//
// Names and semantics follow the real classes where the scripts can see them:
//  - new Font(string family, ...) never throws for a family that is not
//    installed: GDI+ silently substitutes "Microsoft Sans Serif";
//  - new FontFamily(string) throws ArgumentException for a family that is not
//    installed;
//  - new Font(FontFamily, size, style) throws ArgumentException when the
//    family lacks the style (a private family loaded from a Regular file only
//    cannot give Bold);
//  - PrivateFontCollection.AddFontFile reads the TrueType 'name' table;
//  - Image.FromFile keeps the file open until Dispose (the real one locks it);
//    Image.FromStream and new Icon(path) do not.
// What is "installed" on the simulated machine is set by the tests through
// Nivra.Bench.Fonts.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace Nivra.Bench
{
    /// <summary>Test-side control of the simulated font installation.</summary>
    public static class Fonts
    {
        public static readonly string[] WindowsDefaults = new[] {
            "Microsoft Sans Serif", "Tahoma", "Segoe UI", "Arial", "Consolas",
            "Courier New", "Times New Roman" };

        public static readonly List<string> Installed = new List<string>(WindowsDefaults);

        public static void Reset()
        {
            Installed.Clear();
            Installed.AddRange(WindowsDefaults);
        }

        internal static string FindInstalled(string name)
        {
            if (name == null) return null;
            foreach (var f in Installed)
                if (string.Equals(f, name.Trim(), StringComparison.OrdinalIgnoreCase)) return f;
            return null;
        }

        /// <summary>Writes a minimal TrueType file (offset table plus a 'name'
        /// table) that PrivateFontCollection.AddFontFile accepts, with the
        /// given family (name ID 1) and subfamily (name ID 2, e.g. "Bold").</summary>
        public static void WriteTestFont(string path, string family, string subfamily)
        {
            var strings = new List<byte[]> { Encoding.BigEndianUnicode.GetBytes(family), Encoding.BigEndianUnicode.GetBytes(subfamily) };
            var name = new MemoryStream();
            var w = new BigEndianWriter(name);
            w.U16(0); w.U16(2); w.U16((ushort)(6 + 12 * 2));
            int off = 0;
            for (int i = 0; i < 2; i++)
            {
                w.U16(3); w.U16(1); w.U16(0x409); w.U16((ushort)(i + 1));
                w.U16((ushort)strings[i].Length); w.U16((ushort)off);
                off += strings[i].Length;
            }
            foreach (var s in strings) name.Write(s, 0, s.Length);
            var nameBytes = name.ToArray();

            var file = new MemoryStream();
            var fw = new BigEndianWriter(file);
            fw.U32(0x00010000); fw.U16(1); fw.U16(16); fw.U16(0); fw.U16(0);
            file.Write(Encoding.ASCII.GetBytes("name"), 0, 4);
            fw.U32(0); fw.U32(12 + 16); fw.U32((uint)nameBytes.Length);
            file.Write(nameBytes, 0, nameBytes.Length);
            File.WriteAllBytes(path, file.ToArray());
        }

        /// <summary>Writes a minimal PNG header (signature and IHDR) of the given size.</summary>
        public static void WriteTestPng(string path, int width, int height)
        {
            var ms = new MemoryStream();
            ms.Write(new byte[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }, 0, 8);
            var w = new BigEndianWriter(ms);
            w.U32(13); ms.Write(Encoding.ASCII.GetBytes("IHDR"), 0, 4);
            w.U32((uint)width); w.U32((uint)height);
            ms.Write(new byte[] { 8, 6, 0, 0, 0 }, 0, 5); w.U32(0);
            File.WriteAllBytes(path, ms.ToArray());
        }

        /// <summary>Writes a minimal .ico header with one entry of the given size.</summary>
        public static void WriteTestIcon(string path, int size)
        {
            var b = new byte[6 + 16 + 40];
            b[2] = 1; b[4] = 1;
            b[6] = (byte)(size >= 256 ? 0 : size); b[7] = (byte)(size >= 256 ? 0 : size);
            b[18] = 22; // offset of the image data
            File.WriteAllBytes(path, b);
        }

        private sealed class BigEndianWriter
        {
            private readonly Stream s;
            public BigEndianWriter(Stream s) { this.s = s; }
            public void U16(ushort v) { s.WriteByte((byte)(v >> 8)); s.WriteByte((byte)v); }
            public void U32(uint v) { U16((ushort)(v >> 16)); U16((ushort)v); }
        }
    }
}

namespace System.Drawing
{
    [Flags]
    public enum FontStyle { Regular = 0, Bold = 1, Italic = 2, Underline = 4, Strikeout = 8 }

    public enum GraphicsUnit { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 }

    public enum ContentAlignment
    {
        TopLeft = 1, TopCenter = 2, TopRight = 4,
        MiddleLeft = 16, MiddleCenter = 32, MiddleRight = 64,
        BottomLeft = 256, BottomCenter = 512, BottomRight = 1024
    }

    public sealed class FontFamily : IDisposable
    {
        private readonly string name;
        private readonly HashSet<FontStyle> styles; // null: installed family, every style
        internal readonly Text.FontCollection Collection;

        public FontFamily(string name)
        {
            var found = Nivra.Bench.Fonts.FindInstalled(name);
            if (found == null) throw new ArgumentException("Font '" + name + "' cannot be found.", "name");
            this.name = found;
        }

        public FontFamily(string name, Text.FontCollection fontCollection)
        {
            if (fontCollection == null) { var f = new FontFamily(name); this.name = f.name; return; }
            foreach (var fam in fontCollection.Families)
                if (string.Equals(fam.Name, name, StringComparison.OrdinalIgnoreCase))
                { this.name = fam.name; this.styles = fam.styles; this.Collection = fontCollection; return; }
            throw new ArgumentException("Font '" + name + "' cannot be found.", "name");
        }

        internal FontFamily(string name, HashSet<FontStyle> styles, Text.FontCollection collection)
        {
            this.name = name; this.styles = styles; this.Collection = collection;
        }

        public string Name { get { return name; } }
        public string GetName(int language) { return name; }
        public bool IsPrivate { get { return styles != null; } }

        public bool IsStyleAvailable(FontStyle style)
        {
            if (styles == null) return true;
            // Underline and strike-out are drawn, not taken from the file.
            var core = style & (FontStyle.Bold | FontStyle.Italic);
            return styles.Contains(core);
        }

        public static FontFamily[] Families
        {
            get { var l = new List<FontFamily>(); foreach (var n in Nivra.Bench.Fonts.Installed) l.Add(new FontFamily(n)); return l.ToArray(); }
        }

        public static FontFamily GenericSansSerif { get { return new FontFamily("Microsoft Sans Serif"); } }
        public static FontFamily GenericMonospace { get { return new FontFamily("Courier New"); } }
        public static FontFamily GenericSerif { get { return new FontFamily("Times New Roman"); } }

        public void Dispose() { }
        public override string ToString() { return "[FontFamily: Name=" + name + "]"; }
        public override bool Equals(object obj) { var o = obj as FontFamily; return o != null && o.name == name && o.Collection == Collection; }
        public override int GetHashCode() { return name.GetHashCode(); }
    }

    public sealed class Font : IDisposable, ICloneable
    {
        private readonly FontFamily family;
        private readonly float size;
        private readonly FontStyle style;
        private readonly GraphicsUnit unit;
        private readonly string originalName;

        public Font(FontFamily family, float emSize, FontStyle style, GraphicsUnit unit)
        {
            if (family == null) throw new ArgumentNullException("family");
            CheckSize(emSize);
            if (!family.IsStyleAvailable(style))
                throw new ArgumentException("Font '" + family.Name + "' does not support style '" + style + "'.");
            this.family = family; this.size = emSize; this.style = style; this.unit = unit;
        }
        public Font(FontFamily family, float emSize, FontStyle style) : this(family, emSize, style, GraphicsUnit.Point) { }
        public Font(FontFamily family, float emSize) : this(family, emSize, FontStyle.Regular, GraphicsUnit.Point) { }
        public Font(FontFamily family, float emSize, GraphicsUnit unit) : this(family, emSize, FontStyle.Regular, unit) { }

        public Font(string familyName, float emSize, FontStyle style, GraphicsUnit unit)
        {
            CheckSize(emSize);
            originalName = familyName;
            var found = Nivra.Bench.Fonts.FindInstalled(familyName);
            // GDI+ substitutes the generic sans-serif family for an unknown name.
            family = found != null ? new FontFamily(found) : new FontFamily("Microsoft Sans Serif", null, null);
            size = emSize; this.style = style; this.unit = unit;
        }
        public Font(string familyName, float emSize, FontStyle style) : this(familyName, emSize, style, GraphicsUnit.Point) { }
        public Font(string familyName, float emSize) : this(familyName, emSize, FontStyle.Regular, GraphicsUnit.Point) { }
        public Font(string familyName, float emSize, GraphicsUnit unit) : this(familyName, emSize, FontStyle.Regular, unit) { }
        public Font(Font prototype, FontStyle newStyle) : this(prototype.FontFamily, prototype.Size, newStyle, prototype.Unit) { }

        private static void CheckSize(float emSize)
        {
            if (float.IsNaN(emSize) || float.IsInfinity(emSize) || emSize <= 0)
                throw new ArgumentException("Value of '" + emSize + "' is not valid for 'emSize'. 'emSize' should be greater than 0 and less than or equal to System.Single.MaxValue.", "emSize");
        }

        public FontFamily FontFamily { get { return family; } }
        public string Name { get { return family.Name; } }
        public string OriginalFontName { get { return originalName; } }
        public float Size { get { return size; } }
        public float SizeInPoints { get { return unit == GraphicsUnit.Point ? size : unit == GraphicsUnit.Pixel ? size * 72f / 96f : size; } }
        public FontStyle Style { get { return style; } }
        public GraphicsUnit Unit { get { return unit; } }
        public bool Bold { get { return (style & FontStyle.Bold) != 0; } }
        public bool Italic { get { return (style & FontStyle.Italic) != 0; } }
        public bool Underline { get { return (style & FontStyle.Underline) != 0; } }
        public bool Strikeout { get { return (style & FontStyle.Strikeout) != 0; } }
        public bool IsSystemFont { get { return false; } }
        public byte GdiCharSet { get { return 1; } }
        public int Height { get { return (int)Math.Ceiling(SizeInPoints * 96f / 72f * 1.2f); } }
        public float GetHeight() { return SizeInPoints * 96f / 72f * 1.2f; }
        public object Clone() { return MemberwiseClone(); }
        public void Dispose() { }
        public override string ToString()
        {
            return "[Font: Name=" + Name + ", Size=" + size.ToString(Globalization.CultureInfo.InvariantCulture) + ", Units=" + (int)unit + ", GdiCharSet=1, GdiVerticalFont=False]";
        }
        public override bool Equals(object obj)
        {
            var o = obj as Font;
            return o != null && o.family.Equals(family) && o.size == size && o.style == style && o.unit == unit;
        }
        public override int GetHashCode() { return Name.GetHashCode() ^ size.GetHashCode() ^ (int)style; }
    }

    public abstract class Image : IDisposable, ICloneable
    {
        private Stream openFile;
        public int Width { get; protected set; }
        public int Height { get; protected set; }
        public Size Size { get { return new Size(Width, Height); } }
        /// <summary>Stand-in only: the path of a file this image keeps open (Image.FromFile), else null.</summary>
        public string LockedFile { get; private set; }
        public bool IsDisposed { get; private set; }

        public static Image FromFile(string filename)
        {
            if (!File.Exists(filename)) throw new FileNotFoundException(filename, filename);
            var fs = new FileStream(filename, FileMode.Open, FileAccess.Read, FileShare.Read);
            var bmp = new Bitmap();
            try { bmp.Decode(fs); }
            catch { fs.Dispose(); throw new OutOfMemoryException("Out of memory."); }
            bmp.openFile = fs; bmp.LockedFile = Path.GetFullPath(filename);
            return bmp;
        }

        public static Image FromStream(Stream stream)
        {
            if (stream == null) throw new ArgumentNullException("stream");
            var bmp = new Bitmap();
            bmp.Decode(stream);
            return bmp;
        }

        internal void Decode(Stream s)
        {
            var head = new byte[32];
            int n = 0, r;
            while (n < head.Length && (r = s.Read(head, n, head.Length - n)) > 0) n += r;
            if (n >= 24 && head[0] == 0x89 && head[1] == 0x50 && head[2] == 0x4E && head[3] == 0x47)
            {
                Width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
                Height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
                return;
            }
            if (n >= 26 && head[0] == (byte)'B' && head[1] == (byte)'M')
            {
                Width = BitConverter.ToInt32(head, 18); Height = Math.Abs(BitConverter.ToInt32(head, 22)); return;
            }
            if (n >= 10 && head[0] == (byte)'G' && head[1] == (byte)'I' && head[2] == (byte)'F')
            {
                Width = head[6] | (head[7] << 8); Height = head[8] | (head[9] << 8); return;
            }
            if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) { Width = 1; Height = 1; return; }
            throw new ArgumentException("Parameter is not valid.");
        }

        public object Clone() { return MemberwiseClone(); }

        public void Dispose()
        {
            IsDisposed = true;
            if (openFile != null) { openFile.Dispose(); openFile = null; LockedFile = null; }
        }
    }

    public sealed class Bitmap : Image
    {
        internal Bitmap() { }
        public Bitmap(int width, int height) { Width = width; Height = height; }
        public Bitmap(Stream stream) { Decode(stream); }
        public Bitmap(string filename)
        {
            using (var fs = File.OpenRead(filename)) Decode(fs);
        }
        public Bitmap(Image original, int width, int height) { Width = width; Height = height; }
    }

    public sealed class Icon : IDisposable, ICloneable
    {
        public int Width { get; private set; }
        public int Height { get; private set; }
        public Size Size { get { return new Size(Width, Height); } }
        public string SourceFile { get; private set; }

        public Icon(string fileName)
        {
            if (!File.Exists(fileName)) throw new FileNotFoundException("Could not find file '" + fileName + "'.", fileName);
            Load(File.ReadAllBytes(fileName));
            SourceFile = Path.GetFullPath(fileName);
        }
        public Icon(Stream stream)
        {
            var ms = new MemoryStream(); stream.CopyTo(ms); Load(ms.ToArray());
        }
        public Icon(Icon original, int width, int height) { Width = width; Height = height; }

        private void Load(byte[] b)
        {
            if (b.Length < 22 || b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0 || (b[4] | (b[5] << 8)) == 0)
                throw new ArgumentException("Argument 'picture' must be a picture that can be used as a Icon.");
            Width = b[6] == 0 ? 256 : b[6]; Height = b[7] == 0 ? 256 : b[7];
        }

        public static Icon ExtractAssociatedIcon(string filePath)
        {
            if (!File.Exists(filePath)) throw new FileNotFoundException(filePath);
            return new Icon { Width = 32, Height = 32, SourceFile = filePath };
        }
        private Icon() { }
        public object Clone() { return MemberwiseClone(); }
        public void Dispose() { }
    }
}

namespace System.Drawing.Text
{
    public abstract class FontCollection : IDisposable
    {
        internal readonly List<FontFamily> families = new List<FontFamily>();
        public FontFamily[] Families { get { return families.ToArray(); } }
        public void Dispose() { Dispose(true); }
        protected virtual void Dispose(bool disposing) { }
    }

    public sealed class InstalledFontCollection : FontCollection
    {
        public InstalledFontCollection()
        {
            foreach (var n in Nivra.Bench.Fonts.Installed) families.Add(new FontFamily(n));
        }
    }

    public sealed class PrivateFontCollection : FontCollection
    {
        private readonly Dictionary<string, HashSet<FontStyle>> styles = new Dictionary<string, HashSet<FontStyle>>(StringComparer.OrdinalIgnoreCase);
        /// <summary>Stand-in only: the full paths of the files added, in order.</summary>
        public List<string> AddedFiles { get; } = new List<string>();

        public void AddFontFile(string filename)
        {
            if (filename == null) throw new ArgumentNullException("filename");
            var full = Path.GetFullPath(filename);
            if (!File.Exists(full)) throw new FileNotFoundException("File not found.", filename);
            if (!Add(File.ReadAllBytes(full)))
                throw new FileNotFoundException("File not found.", filename); // what GDI+ reports for a file it cannot read as a font
            AddedFiles.Add(full);
        }

        /// <summary>Stand-in only: the faces added from memory, as copies of their bytes.</summary>
        public List<byte[]> AddedMemory { get; } = new List<byte[]>();

        public void AddMemoryFont(IntPtr memory, int length)
        {
            if (memory == IntPtr.Zero) throw new ArgumentNullException("memory");
            var bytes = new byte[length];
            System.Runtime.InteropServices.Marshal.Copy(memory, bytes, 0, length);
            if (!Add(bytes)) throw new ArgumentException("Parameter is not valid.");
            AddedMemory.Add(bytes);
        }

        private bool Add(byte[] font)
        {
            string family, sub;
            if (!TrueType.ReadNames(font, out family, out sub)) return false;
            var st = FontStyle.Regular;
            var s = sub.ToLowerInvariant();
            if (s.Contains("bold")) st |= FontStyle.Bold;
            if (s.Contains("italic") || s.Contains("oblique")) st |= FontStyle.Italic;
            HashSet<FontStyle> set;
            if (!styles.TryGetValue(family, out set))
            {
                set = new HashSet<FontStyle>();
                styles[family] = set;
                families.Add(new FontFamily(family, set, this));
            }
            set.Add(st);
            return true;
        }
    }

    internal static class TrueType
    {
        private static int U16(byte[] b, int o) { return (b[o] << 8) | b[o + 1]; }
        private static long U32(byte[] b, int o) { return ((long)b[o] << 24) | ((long)b[o + 1] << 16) | ((long)b[o + 2] << 8) | b[o + 3]; }

        public static bool ReadNames(byte[] b, out string family, out string sub)
        {
            family = null; sub = "Regular";
            try
            {
                if (b.Length < 12) return false;
                long tag = U32(b, 0);
                if (tag != 0x00010000 && tag != 0x4F54544F /* OTTO */ && tag != 0x74727565 /* true */) return false;
                int num = U16(b, 4);
                for (int i = 0; i < num; i++)
                {
                    int rec = 12 + 16 * i;
                    if (Encoding.ASCII.GetString(b, rec, 4) != "name") continue;
                    int off = (int)U32(b, rec + 8);
                    int count = U16(b, off + 2);
                    int strOff = off + U16(b, off + 4);
                    string fam1 = null, sub2 = null, fam16 = null, sub17 = null;
                    for (int j = 0; j < count; j++)
                    {
                        int r = off + 6 + 12 * j;
                        int platform = U16(b, r), nameId = U16(b, r + 6), len = U16(b, r + 8), so = U16(b, r + 10);
                        if (platform != 3 && platform != 0) continue;
                        string v = Encoding.BigEndianUnicode.GetString(b, strOff + so, len);
                        if (nameId == 1 && fam1 == null) fam1 = v;
                        else if (nameId == 2 && sub2 == null) sub2 = v;
                        else if (nameId == 16 && fam16 == null) fam16 = v;
                        else if (nameId == 17 && sub17 == null) sub17 = v;
                    }
                    family = fam16 ?? fam1;
                    sub = sub17 ?? sub2 ?? "Regular";
                    return !string.IsNullOrEmpty(family);
                }
            }
            catch (Exception) { }
            return false;
        }
    }
}
