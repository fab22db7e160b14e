#version 410 core

// The glow's point becomes its box. Each note's strength now and its place
// across the box are worked out here, once per draw, and handed flat to
// every fragment.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 gBox[];

// Size of the UI space in UI units (its origin is at 0, 0).
uniform vec2 uFrameSize;
// Per note: start (s), place (key x 3.5 + 10), volume, stop (s) or -1.
uniform vec4 uNotesAll[32];
uniform float uTime; // seconds

out vec2 fCoords; // 0 to 1 across the box, y down
flat out vec4 fStrengths[8];
flat out vec4 fCentres[8]; // in bell radii from the box's left edge

const float FirstPlace = 10.0;
const float PlaceSpan = 87.0 * 3.5;
const float Ebb = 4.0;     // seconds to half strength while held
const float Release = 0.6; // seconds to die out once released
const float BellRadius = 0.03; // of the box's width, where a note's bell ends

// Loudness of a note now: it ebbs while it sounds and dies out once released.
float Strength(vec4 parNote)
{
	float age = uTime - parNote.x;
	if (parNote.z <= 0.0 || age < 0.0)
		return 0.0;
	float strength = Ebb / (Ebb + age);
	if (parNote.w >= 0.0)
		strength *= clamp(1.0 - (uTime - parNote.w) / Release, 0.0, 1.0);
	return strength * parNote.z;
}

vec4 strengths[8];
vec4 centres[8];

void Corner(vec2 parUI, vec2 parCoords)
{
	vec2 relative = parUI / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	fCoords = parCoords;
	for (int i = 0; i < 8; ++i)
	{
		fStrengths[i] = strengths[i];
		fCentres[i] = centres[i];
	}
	EmitVertex();
}

void main()
{
	for (int i = 0; i < 8; ++i)
	{
		for (int j = 0; j < 4; ++j)
		{
			vec4 note = uNotesAll[i * 4 + j];
			strengths[i][j] = Strength(note);
			centres[i][j] = (note.y - FirstPlace) / PlaceSpan / BellRadius;
		}
	}
	vec4 box = gBox[0] * 2560.0;
	Corner(box.xy, vec2(0.0, 0.0));
	Corner(box.zy, vec2(1.0, 0.0));
	Corner(box.xw, vec2(0.0, 1.0));
	Corner(box.zw, vec2(1.0, 1.0));
	EndPrimitive();
}
